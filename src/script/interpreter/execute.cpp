// The fetch loop. Dispatch goes through a table of handler addresses, each handler
// jumping to the next instruction's handler itself, so the branch predictor sees one
// jump per handler. Runs of instructions that cannot run script go to the fast loop
// (fast_loop.cpp). Calls of bytecode functions stay in this loop (a new context on
// top); a native that calls back into script runs a loop of its own. The loop ends
// when the context it started with ends.
#include <cmath>
#include <iterator>

#include "script/interpreter/action_opcodes.h"
#include "script/interpreter/constant_pool.h"
#include "script/interpreter/dispatch_table.h"
#include "script/interpreter/interpreter.h"
#include "script/interpreter/quick_paths.h"
#include "script/interpreter/value_opcodes.h"
#include "script/objects/object_members.h"
#include "script/objects/property_table.h"
#include "script/script_engine.h"
#include "script/values/comparisons.h"
#include "script/values/conversions.h"
#include "script/values/string_values.h"

namespace vexa {
namespace {

using quick::Compared;
using quick::kFalse;
using quick::kTrue;
using quick::kUndefinedResult;

Compared fromOrder(LooseOrder order) {
    return order == LooseOrder::Undefined ? kUndefinedResult : order == LooseOrder::True ? kTrue : kFalse;
}

Compared compareValues(ScriptEngine& engine, uint8_t op, int version, ScriptValue& a, ScriptValue& b) {
    auto number = [&](const ScriptValue& v) { return v.isNumber() ? v.asNumber() : toNumber(engine, v); };
    switch (op) {
        case opEquals: return number(a) == number(b) ? kTrue : kFalse;
        case opLess: return number(a) < number(b) ? kTrue : kFalse;
        case opEquals2: {
            if (version <= 5) {
                bool ok;
                a = toPrimitive(engine, a, kHintNumber, ok);
                b = toPrimitive(engine, b, kHintNumber, ok);
            }
            return looseEquals(engine, a, b) ? kTrue : kFalse;
        }
        case opLess2: return fromOrder(looseLess(engine, a, b));
        case opGreater: return fromOrder(looseLess(engine, b, a));
        case opStrictEquals: return a.kind() == b.kind() && sameKindEquals(engine, a, b) ? kTrue : kFalse;
        default: return isInstance(engine, a, b) ? kTrue : kFalse;
    }
}

}  // namespace

void ActionInterpreter::execute(uint32_t entryDepth) {
    // Handler addresses by instruction code, from the dispatch list.
    static constexpr const void* kTableLabels[] = {VEXA_FETCH_TABLE_HANDLERS(VEXA_DISPATCH_LABEL)};
    static const void* const kHandlers[] = VEXA_DISPATCH_TABLE(kTableLabels, fetch);
    static_assert(std::size(kHandlers) == 256);

    ScriptEngine& engine = engine_;
    ValueStack& stack = stack_;
    ActionContext* ctx = top_;
    const Insn* ip = ctx->resumeAt;
    const Insn* in;
    std::vector<ScriptValue> args;  // arguments of calls made by this loop
    uint32_t ticks = counter_;  // instructions left until the next time-out test
    ScriptValue* regs = ctx->registers;  // the running context's registers, kept at hand

// The running context's register n (the decoder let through only registers it has).
#define REGISTER_AT(n) (&regs[n])
// Switches to another context.
#define ENTER(context)           \
    do {                         \
        ctx = (context);         \
        regs = ctx->registers;   \
    } while (0)

// Before each instruction: the abort flag and a throw on its way, then the with and try
// ranges where the decoder marked that they may have been left, and every 65536
// instructions the time-out. Instructions that cannot run script go to the fast loop.
#define DISPATCH()                                                                 \
    do {                                                                           \
        in = ip;                                                                   \
        if (VEXA_UNLIKELY(engine.abort | throwing_ | (--ticks == 0))) goto checks; \
        if (VEXA_UNLIKELY(in->flags & kInsnRegionCheck)) goto range_check;         \
        goto* kHandlers[in->op];                                                   \
    } while (0)
// After an instruction that may have opened or closed a context.
#define SWITCHED()        \
    do {                  \
        if (!ip) {        \
            counter_ = ticks; \
            return;       \
        }                 \
        ENTER(top_);      \
        DISPATCH();       \
    } while (0)

    DISPATCH();

range_check:
    if (in->offset < ctx->regionLo || in->offset >= ctx->regionHi) {
        ip = leaveRegions(ctx, in, entryDepth);
        SWITCHED();
    }
    goto* kHandlers[in->op];

checks:
    if (engine.abort) {
        counter_ = ticks;
        noteAbort();
        unwindTo(entryDepth);
        return;
    }
    if (throwing_) {
        ip = unwindThrow(entryDepth);
        SWITCHED();
    }
    if (ticks == 0) {
        checkTimeout();
        ticks = limits.checkInterval ? limits.checkInterval : 1;
        if (engine.abort) goto checks;
    }
    goto range_check;
    goto* kHandlers[in->op];

    // --- the fast loop, and the fetch loop's part of what it hands back ---
op_fast:
    do {
        FastStop stop = runFast(in, ticks);
        ticks = stop.ticksLeft;
        ip = stop.at;
        ENTER(top_);  // light calls and returns there may have changed the context
        if (stop.slow) {
            in = ip;
            goto slow_dispatch;
        }
    } while (0);
    DISPATCH();
slow_dispatch:  // what the fast loop handed back runs whole where the dispatch list says
    switch (dispatch::kTable[in->op].fast) {
#define VEXA_HAND_BACK_CASE(label, back) \
    case dispatch::Fast::label: goto back;
        VEXA_FAST_HAND_BACK_HANDLERS(VEXA_HAND_BACK_CASE)
#undef VEXA_HAND_BACK_CASE
        default: goto* kHandlers[in->op];  // (the fast loop completes every other instruction)
    }
op_fastGetMember:  // a pooled name that a getter, a prototype or __resolve answers
    do {
        ScriptObject* object = REGISTER_AT(in->a & 0xFF)->asObject();
        NameAtom* atom = poolEntry(engine, ctx->pool, in[2].a).stringBody()->atom;
        ip = in + 1 + in->u.fast.length;
        ObjectPin pin = ObjectPin::retain(object);  // a getter may overwrite the register
        stack.push(getMember(engine, object, atom, true));
    } while (0);
    DISPATCH();

op_fastCall:  // handed back by the fast loop: the callee is not a light function met plainly
    do {
        uint32_t count = 0;
        const Insn* nameInsn;
        quick::fastCallOperands(in, ctx->pool, count, nameInsn);
        ScriptValue receiver;
        if (in->op == kOpFastCallMethod) {
            receiver = *REGISTER_AT(in[2].a);
        } else if (in->op == kOpFastCallVariableMethod) {
            ScriptValue variable = poolEntry(engine, ctx->pool, in[2].a);
            receiver = getVariable(ctx, variable);
            ip = in + 1 + in->u.fast.length;
            if (engine.abort | throwing_) break;  // a getter stopped the script or threw
        }
        counter_ = ticks;
        ip = invokeCall(ctx, in + 1 + in->u.fast.length, nameInsn[1].op, ctx->pool->values[nameInsn->a], receiver,
                        count, args);
        ticks = counter_;
        ENTER(top_);
    } while (0);
    DISPATCH();
op_return:  // and the end of the code
    do {
        ScriptValue result;
        if (in->op == opReturn) result = stack.pop();
        if (ctx->handlers.empty()) ip = completeReturn(std::move(result), entryDepth);
        else ip = startReturn(std::move(result), entryDepth);
    } while (0);
    SWITCHED();
op_throw:
    startThrow(stack.pop());
    ip = in + 1;
    DISPATCH();
op_try:
    ip = enterTry(ctx, in);
    DISPATCH();
op_with:
    ip = enterWith(ctx, in);
    DISPATCH();
op_call:
    counter_ = ticks;
    ip = callOpcode(ctx, in, args);
    ticks = counter_;
    ENTER(top_);
    DISPATCH();

    // --- what the fast loop leaves: conversions that may run script, instanceOf ---
op_compare:
    do {
        ScriptValue b = stack.pop();
        ScriptValue a = stack.pop();
        ip = quick::compareOutcome(compareValues(engine, in->op, ctx->codeVersion, a, b), in, stack);
    } while (0);
    DISPATCH();
op_arithmetic:
    do {
        ScriptValue bv = stack.pop();
        ScriptValue av = stack.pop();
        double b = bv.isNumber() ? bv.asNumber() : toNumber(engine, bv);
        double a = av.isNumber() ? av.asNumber() : toNumber(engine, av);
        switch (in->op) {
            case opAdd: stack.pushNumber(a + b); break;
            case opSubtract: stack.pushNumber(a - b); break;
            case opMultiply: stack.pushNumber(a * b); break;
            case opModulo: stack.pushNumber(moduloNumbers(a, b)); break;
            default:
                if (b == 0 && ctx->legacyNumericMode) stack.push(makeString(engine, "#ERROR#"));
                else stack.pushNumber(divideNumbers(a, b));
                break;
        }
        ip = in + 1;
    } while (0);
    DISPATCH();
op_add2:
    do {
        ScriptValue b = stack.pop();
        ScriptValue a = stack.pop();
        ip = in + 1;
        int hint = ctx->codeVersion <= 5 ? kHintNumber : kHintDefault;
        bool ok;
        ScriptValue pa = toPrimitive(engine, a, hint, ok);
        ScriptValue pb = toPrimitive(engine, b, hint, ok);
        if (pa.isString() || pb.isString()) stack.push(concatenate(engine, pa, pb));
        else stack.pushNumber((pa.isNumber() ? pa.asNumber() : toNumber(engine, pa)) +
                              (pb.isNumber() ? pb.asNumber() : toNumber(engine, pb)));
    } while (0);
    DISPATCH();
op_increment:
    do {
        ScriptValue a = stack.pop();
        stack.pushNumber(toNumber(engine, a) + (in->op == opIncrement ? 1 : -1));
        ip = in + 1;
    } while (0);
    DISPATCH();

    // --- variables and members ---
op_getVariable:
    do {
        ScriptValue name = stack.pop();
        stack.push(getVariable(ctx, name));
        ip = in + 1;
        break;
    } while (0);
    DISPATCH();
op_setVariable:
    do {
        ScriptValue value = stack.pop();
        ScriptValue name = stack.pop();
        setVariable(ctx, name, value);
        ip = in + 1;
        break;
    } while (0);
    DISPATCH();
op_getMember:
    do {
        ScriptValue name = stack.pop();
        ScriptValue receiver = stack.pop();
        ip = in + 1;
        ScriptValue held;
        ScriptObject* object;
        if (receiver.isObject()) {
            object = receiver.asObject();
        } else {
            // The length a string's wrapper would have, without the wrapper.
            if (receiver.isString() && name.isString()) {
                NameAtom* atom = memberName(name);
                if (atom && namesEqual(atom, engine.names.length, ctx->isCurrentMovieV7)) {
                    const ScriptString* body = receiver.stringBody();
                    stack.pushNumber(body ? body->length : 0);
                    break;
                }
            }
            object = toObject(engine, receiver);
            if (!object) {
                stack.push(ScriptValue());
                break;
            }
            held = ScriptValue::retainObject(object);
        }
        NameAtom* atom = memberName(name);
        if (!atom) stack.push(ScriptValue());
        else if (const ScriptValue* own = plainOwnValue(object, atom)) stack.push(*own);
        else stack.push(getMember(engine, object, atom, true));
        break;
    } while (0);
    DISPATCH();
op_setMember:
    do {
        ScriptValue value = stack.pop();
        ScriptValue name = stack.pop();
        ScriptValue receiver = stack.pop();
        ip = in + 1;
        ScriptObject* object = receiver.isObject() ? receiver.asObject() : referencedObject(engine, receiver);
        if (object) {  // members of primitives are not kept
            NameAtom* atom = memberName(name);
            if (atom && !storePlainOwnValue(object, atom, value)) setMember(engine, object, atom, value, 0);
        }
        break;
    } while (0);
    DISPATCH();

op_general:
    counter_ = ticks;
    ip = generalOpcode(ctx, in);
    ticks = counter_;
    DISPATCH();

#undef DISPATCH
#undef SWITCHED
#undef REGISTER_AT
#undef ENTER
}

}  // namespace vexa
