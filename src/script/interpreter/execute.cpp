// The fetch loop. Dispatch goes through a table of handler addresses, each handler
// jumping to the next instruction's handler itself, so the branch predictor sees one
// jump per handler. Calls of bytecode functions stay in this loop (a new context on
// top); a native that calls back into script runs a loop of its own. The loop ends
// when the context it started with ends.
#include <cmath>

#include "script/interpreter/action_opcodes.h"
#include "script/interpreter/constant_pool.h"
#include "script/interpreter/interpreter.h"
#include "script/interpreter/value_opcodes.h"
#include "script/objects/object_members.h"
#include "script/objects/property_table.h"
#include "script/script_engine.h"
#include "script/values/comparisons.h"
#include "script/values/conversions.h"
#include "script/values/string_values.h"

namespace vexa {
namespace {

#define VEXA_UNLIKELY(x) __builtin_expect(!!(x), 0)

// Comparison outcome: false, true, or undefined (no fusion then).
enum Compared { kFalse = 0, kTrue = 1, kUndefinedResult = 2 };

Compared fromOrder(LooseOrder order) {
    return order == LooseOrder::Undefined ? kUndefinedResult : order == LooseOrder::True ? kTrue : kFalse;
}

}  // namespace

// A plain, visible own property: what getMember finds first, read directly.
inline const ScriptValue* ActionInterpreter::plainOwnValue(ScriptObject* object, NameAtom* name) {
    PropertySlot* slot = findOwnSlot(engine_, object, name);
    if (slot && !slot->accessor && visibleToVersion(slot->flags, engine_.running.codeVersion)) return &slot->value;
    return nullptr;
}

// The assignment setMember makes to a plain, writable, visible own property of an ordinary
// object (no watchers, no array length, no clip, no handler name, not __proto__, code of
// version 6 and up).
inline bool ActionInterpreter::storePlainOwnValue(ScriptObject* object, NameAtom* name, const ScriptValue& value) {
    if (object->classKind == kClassArray || object->watchTable || object->clip || name->handlerEvent >= 0 ||
        engine_.running.codeVersion <= 5) {
        return false;
    }
    PropertySlot* slot = findOwnSlot(engine_, object, name);
    if (!slot || slot->accessor || (slot->flags & (kPropertyReadOnly | kPropertyHiddenFrom6)) ||
        slot == object->protoSlot) {
        return false;
    }
    slot->value = value;
    return true;
}

namespace {

// The element-table slot that an integer-valued number names on an array, read without
// the name's atom; null when the table does not decide (then the general lookup runs).
// Index names read the same under both name rules; clips keep their access check.
inline PropertySlot* elementSlot(const ScriptEngine& engine, const ScriptObject* object, const ScriptValue& name) {
    if (!object->elements || !name.isNumber() || engine.clips) return nullptr;
    double x = name.asNumber();
    if (!(x >= 0 && x < object->elementCapacity)) return nullptr;
    uint32_t i = static_cast<uint32_t>(x);
    if (static_cast<double>(i) != x) return nullptr;
    return object->elements[i];
}

// The numbers of a fast compare or arithmetic instruction: its first register and its
// second register or constant; false when one is not a number (the plain code runs).
inline bool numericOperands(const ScriptValue* regs, const Insn* insn, double& a, double& b) {
    uint32_t first = insn->a & 0xFF;
    if (!regs[first].isNumber()) return false;
    a = regs[first].asNumber();
    if (insn->flags & kInsnSecondRegister) {
        uint32_t second = insn->a >> 8;
        if (!regs[second].isNumber()) return false;
        b = regs[second].asNumber();
    } else {
        b = insn[2].u.number;
    }
    return true;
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

// What getMember reads without running script, for a name that is a string or a number:
// a plain, visible own property or array element; null when the general lookup decides.
inline const ScriptValue* ActionInterpreter::ownValueInPlace(ScriptObject* object, ScriptValue& name) {
    if (PropertySlot* element = elementSlot(engine_, object, name)) {
        if (element->accessor || !visibleToVersion(element->flags, engine_.running.codeVersion)) return nullptr;
        return &element->value;
    }
    NameAtom* atom = memberName(name);
    return atom ? plainOwnValue(object, atom) : nullptr;
}

// What setMember stores without running script, for a name that is a string or a number:
// an existing writable array element below the length, a new array element, or a plain own
// property; false when the general assignment must run.
inline bool ActionInterpreter::storeInPlace(ScriptObject* object, ScriptValue& name, const ScriptValue& value) {
    if (object->classKind == kClassArray) {
        PropertySlot* element = elementSlot(engine_, object, name);
        if (element && !element->accessor && !(element->flags & (kPropertyReadOnly | kPropertyHiddenFrom6)) &&
            !object->watchTable && !object->clip && engine_.running.codeVersion > 5 &&
            name.asNumber() < object->cachedLength) {
            element->value = value;
            return true;
        }
        if (element || !name.isNumber()) return false;
        NameAtom* atom = memberName(name);
        return atom && addArrayElement(engine_, object, atom, value);
    }
    NameAtom* atom = memberName(name);
    return atom && storePlainOwnValue(object, atom, value);
}

void ActionInterpreter::execute(uint32_t entryDepth) {
    static const void* const kHandlers[256] = {
        &&op_end, &&op_nop, &&op_jump, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general,  // 00
        &&op_general, &&op_general, &&op_arithmetic, &&op_arithmetic, &&op_arithmetic, &&op_arithmetic, &&op_compare, &&op_compare,  // 08
        &&op_general, &&op_general, &&op_not, &&op_general, &&op_general, &&op_general, &&op_general, &&op_pop,  // 10
        &&op_general, &&op_general, &&op_general, &&op_general, &&op_getVariable, &&op_setVariable, &&op_general, &&op_general,  // 18
        &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general,  // 20
        &&op_general, &&op_general, &&op_throw, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general,  // 28
        &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general,  // 30
        &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_call, &&op_return, &&op_arithmetic,  // 38
        &&op_call, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_add2,  // 40
        &&op_compare, &&op_compare, &&op_general, &&op_general, &&op_pushDuplicate, &&op_general, &&op_getMember, &&op_setMember,  // 48
        &&op_increment, &&op_increment, &&op_call, &&op_call, &&op_compare, &&op_general, &&op_general, &&op_general,  // 50
        &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general,  // 58
        &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_compare, &&op_compare,  // 60
        &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general,  // 68
        &&op_pushString, &&op_pushNumber, &&op_pushNull, &&op_pushUndefined, &&op_pushRegister, &&op_pushBoolean, &&op_pushPool, &&op_storeRegisterPop,  // 70
        &&op_fastCompare, &&op_fastArithmetic, &&op_fastIncrement, &&op_fastGetMember, &&op_fastCall, &&op_fastCallMethod, &&op_fastSetMember, &&op_general,  // 78
        &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_storeRegister,  // 80
        &&op_constantPool, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_try,  // 88
        &&op_general, &&op_general, &&op_general, &&op_general, &&op_with, &&op_general, &&op_general, &&op_general,  // 90
        &&op_general, &&op_jump, &&op_general, &&op_general, &&op_general, &&op_if, &&op_general, &&op_general,  // 98
        &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general,  // a0
        &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general,  // a8
        &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general,  // b0
        &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general,  // b8
        &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general,  // c0
        &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general,  // c8
        &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general,  // d0
        &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general,  // d8
        &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general,  // e0
        &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general,  // e8
        &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general,  // f0
        &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general, &&op_general,  // f8
    };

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
// instructions the time-out. FAST_DISPATCH follows instructions that run no script, so
// they cannot abort or throw.
#define FAST_DISPATCH()                                                    \
    do {                                                                   \
        in = ip;                                                           \
        if (VEXA_UNLIKELY(--ticks == 0)) goto checks;                      \
        if (VEXA_UNLIKELY(in->flags & kInsnRegionCheck)) goto range_check; \
        goto* kHandlers[in->op];                                           \
    } while (0)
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

    // --- pushes ---
op_pushRegister:
    do {
        ScriptValue* r = REGISTER_AT(in->a);
        if (r) stack.push(*r);
        else stack.push(ScriptValue());
        ip = in + 1;
        break;
    } while (0);
    FAST_DISPATCH();
op_pushNumber:
    stack.pushNumber(in->u.number);
    ip = in + 1;
    FAST_DISPATCH();
op_pushPool:
    stack.push(poolEntry(engine, ctx->pool, in->a));
    ip = in + 1;
    FAST_DISPATCH();
op_pushString:
    stack.push(ctx->code->literals[in->u.index]);
    ip = in + 1;
    FAST_DISPATCH();
op_pushNull:
    stack.push(ScriptValue::null());
    ip = in + 1;
    FAST_DISPATCH();
op_pushUndefined:
    stack.push(ScriptValue());
    ip = in + 1;
    FAST_DISPATCH();
op_pushBoolean:
    stack.pushBoolean(in->a != 0);
    ip = in + 1;
    FAST_DISPATCH();
op_pushDuplicate:
    if (stack.available()) stack.push(ScriptValue(stack.fromTop(0)));
    else stack.push(ScriptValue());
    ip = in + 1;
    FAST_DISPATCH();
op_storeRegisterPop:
    do {
        ScriptValue value = stack.pop();
        if (ScriptValue* r = REGISTER_AT(in->a)) *r = std::move(value);
        ip = in + 2;
        break;
    } while (0);
    FAST_DISPATCH();
op_storeRegister:
    if (ScriptValue* r = REGISTER_AT(in->a)) *r = stack.available() ? stack.fromTop(0) : ScriptValue();
    ip = in + 1;
    FAST_DISPATCH();
op_pop:
    stack.drop();
    ip = in + 1;
    FAST_DISPATCH();

    // --- fast paths: register operands that are numbers, else the plain instructions ---
op_fastCompare:
    do {
        ip = in + 1;
        double a, b;
        if (!numericOperands(regs, in, a, b)) break;
        if (std::isnan(a) || std::isnan(b)) break;
        bool result = in->u.fast.op == opGreater ? b < a
                      : (in->u.fast.op == opLess || in->u.fast.op == opLess2) ? a < b
                                                                                : a == b;
        if (in->flags & kInsnInvert) result = !result;
        if (in->flags & kInsnBranch) {
            ip = result ? in + in->u.fast.target : in + 1 + in->u.fast.length;
        } else {
            stack.pushBoolean(result);
            ip = in + 1 + in->u.fast.length;
        }
        break;
    } while (0);
    FAST_DISPATCH();
op_fastArithmetic:
    do {
        ip = in + 1;
        double a, b;
        if (!numericOperands(regs, in, a, b)) break;
        double r = in->u.fast.op == opSubtract ? a - b : in->u.fast.op == opMultiply ? a * b : a + b;
        if (in->flags & kInsnStore) {
            if (ScriptValue* target = REGISTER_AT(in->u.fast.reg)) target->setNumber(r);
        } else {
            stack.pushNumber(r);
        }
        ip = in + 1 + in->u.fast.length;
        break;
    } while (0);
    FAST_DISPATCH();
op_fastIncrement:
    do {
        ScriptValue* x = REGISTER_AT(in->a & 0xFF);
        ip = in + 1;
        if (!x || !x->isNumber()) break;
        double r = x->asNumber() + (in->u.fast.op == opDecrement ? -1 : 1);
        if (ScriptValue* target = REGISTER_AT(in->u.fast.reg)) target->setNumber(r);
        ip = (in->flags & kInsnThenJump) ? in + in->u.fast.target : in + 1 + in->u.fast.length;
        break;
    } while (0);
    FAST_DISPATCH();
op_fastGetMember:
    do {
        ScriptValue* x = REGISTER_AT(in->a & 0xFF);
        ip = in + 1;
        if (!x || !x->isObject()) break;
        if (in->flags & kInsnSecondRegister) {  // a name held in a register: only what runs no script
            ScriptValue* nameValue = REGISTER_AT(in->a >> 8);
            if (!nameValue || !(nameValue->isString() || nameValue->isNumber())) break;
            const ScriptValue* own = ownValueInPlace(x->asObject(), *nameValue);
            if (!own) break;
            stack.push(*own);
            ip = in + 1 + in->u.fast.length;
            FAST_DISPATCH();
        }
        ConstantPool* pool = ctx->pool;
        uint32_t index = in[2].a;
        if (!pool || index >= pool->values.size()) break;
        const ScriptValue& name = poolEntry(engine, pool, index);
        NameAtom* atom = name.isString() && name.stringBody() ? name.stringBody()->atom : nullptr;
        if (!atom) break;
        ScriptObject* object = x->asObject();
        ip = in + 1 + in->u.fast.length;
        if (const ScriptValue* own = plainOwnValue(object, atom)) {
            stack.push(*own);
            FAST_DISPATCH();  // a plain value: no script ran
        }
        ObjectPin pin(object);  // a getter may overwrite the register
        stack.push(getMember(engine, object, atom, true));
        break;
    } while (0);
    DISPATCH();

op_fastSetMember:
    do {
        ScriptValue* x = REGISTER_AT(in->a & 0xFF);
        ScriptValue* value = REGISTER_AT(in->u.fast.reg);
        ip = in + 1;
        if (!x || !x->isObject() || !value) break;
        ScriptValue* name;
        if (in->flags & kInsnSecondRegister) {
            name = REGISTER_AT(in->a >> 8);
        } else {
            ConstantPool* pool = ctx->pool;
            uint32_t index = in[2].a;
            name = pool && index < pool->values.size() ? &pool->values[index] : nullptr;
        }
        if (!name || !(name->isString() || name->isNumber())) break;
        if (!storeInPlace(x->asObject(), *name, *value)) break;
        ip = in + 1 + in->u.fast.length;
    } while (0);
    FAST_DISPATCH();  // stored in place (no script ran), or the plain pushes follow

    // --- control ---
op_nop:
    ip = in + 1;
    FAST_DISPATCH();
op_jump:
    ip = in + in->u.target;
    FAST_DISPATCH();
op_if:
    do {
        ScriptValue condition = stack.pop();
        bool taken = condition.isBoolean() ? condition.asBoolean() : toBoolean(engine, condition);
        ip = taken ? in + in->u.target : in + 1;
        break;
    } while (0);
    FAST_DISPATCH();
op_fastCall:
op_fastCallMethod:
    do {
        // The count must be a whole number and the name a pool entry; else the plain records run.
        double count = in[1].u.number;
        const Insn* nameInsn = in->op == kOpFastCall ? in + 2 : in + 3;
        ConstantPool* pool = ctx->pool;
        ip = in + 1;
        if (!(count >= 0 && count <= 65535) || count != static_cast<uint32_t>(count) || !pool ||
            nameInsn->a >= pool->values.size()) {
            break;
        }
        const ScriptValue& nameValue = poolEntry(engine, pool, nameInsn->a);
        const uint8_t callOp = nameInsn[1].op;
        const Insn* after = in + 1 + in->u.fast.length;
        ScriptValue* receiverRegister = in->op == kOpFastCallMethod ? REGISTER_AT(in[2].a) : nullptr;
        // The short way: a light function met only through plain properties on the way.
        NameAtom* atom = nameValue.isString() && nameValue.stringBody() ? nameValue.stringBody()->atom : nullptr;
        if (atom && count <= stack.available() && (callOp == opCallFunction || callOp == opCallMethod)) {
            const ScriptValue* function = nullptr;
            ScriptObject* foundIn = nullptr;
            if (callOp == opCallFunction) {
                // A light function's own context (no locals object, no with) finds names
                // along its captured scope only; what was found there stays valid until
                // the layout epoch moves.
                const bool cacheable = ctx->light && !ctx->activation && ctx->scopeCount == 1 && !engine.clips;
                VariableCache& cache = ctx->code->variableCaches[in->u.fast.target];
                if (cacheable && cache.epoch == engine.layoutEpoch && cache.name.get() == atom &&
                    cache.captured == ctx->captured && cache.target == ctx->target) {
                    function = cache.value;
                    foundIn = cache.foundIn;
                } else {
                    function = quickVariable(ctx, atom, foundIn);
                    if (function && cacheable) {
                        retainAtom(atom);
                        cache.name = AtomRef(atom);
                        cache.epoch = engine.layoutEpoch;
                        cache.captured = ctx->captured;
                        cache.target = ctx->target;
                        cache.value = function;
                        cache.foundIn = foundIn;
                    }
                }
            } else if (receiverRegister && receiverRegister->isObject() &&
                       receiverRegister->asObject()->classKind != kClassSuper) {
                bool decided;
                function = quickMember(receiverRegister->asObject(), atom, decided);
            }
            ScriptObject* callee = function && function->isObject() ? function->asObject() : nullptr;
            FunctionBody* body = callee ? functionBody(callee) : nullptr;
            const FunctionTemplate* t = body ? body->function : nullptr;
            if (t && t->light && t->version >= 6 && !(t->flags & (kFunctionPreloadRoot | kFunctionPreloadParent))) {
                // `this` by reference where it already lives: caller registers never move.
                ScriptValue made;
                const ScriptValue* self = &made;
                if (t->flags & kFunctionPreloadThis) {
                    if (receiverRegister) self = receiverRegister;
                    else if (foundIn->classKind != kClassActivation) made = objectValue(engine, foundIn);
                    else self = ctx->target;
                }
                ctx->resumeAt = after;
                counter_ = ticks;
                ActionContext* context = enterLightCall(callee, body, static_cast<uint32_t>(count), *self);
                ticks = counter_;
                if (!context) {
                    stack.push(ScriptValue());
                    ip = after;
                    break;
                }
                ENTER(context);
                ip = context->resumeAt;
                break;
            }
        }
        ScriptValue receiver;
        if (receiverRegister) receiver = *receiverRegister;
        counter_ = ticks;
        ip = invokeCall(ctx, after, callOp, pool->values[nameInsn->a], receiver, static_cast<uint32_t>(count), args);
        ticks = counter_;
        ENTER(top_);
        break;
    } while (0);
    DISPATCH();
op_end:
op_return:
    do {
        ScriptValue result;
        if (in->op == opReturn) result = stack.pop();
        if (!ctx->boundary && returnFromLight(result)) {
            ENTER(top_);
            ip = ctx->resumeAt;
            break;
        }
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
op_constantPool:
    do {
        ctx->pool = ctx->code->pools[in->u.index];
        ip = in + 1;
        break;
    } while (0);
    FAST_DISPATCH();
op_call:
    counter_ = ticks;
    ip = callOpcode(ctx, in, args);
    ticks = counter_;
    ENTER(top_);
    DISPATCH();

    // --- comparisons, with the fused opNot and opIf ---
op_compare:
    do {
        ScriptValue b = stack.pop();
        ScriptValue a = stack.pop();
        Compared result;
        if (a.isNumber() && b.isNumber() && in->op != opInstanceOf) {
            double x = a.asNumber();
            double y = b.asNumber();
            bool nan = std::isnan(x) || std::isnan(y);
            switch (in->op) {
                case opLess2: result = nan ? kUndefinedResult : x < y ? kTrue : kFalse; break;
                case opGreater: result = nan ? kUndefinedResult : y < x ? kTrue : kFalse; break;
                case opLess: result = x < y ? kTrue : kFalse; break;
                default: result = x == y ? kTrue : kFalse; break;
            }
        } else {
            result = compareValues(engine, in->op, ctx->codeVersion, a, b);
        }
        if (result == kUndefinedResult) {
            stack.push(ScriptValue());
            ip = in + 1;
            break;
        }
        bool value = (result == kTrue) != ((in->flags & kInsnInvert) != 0);
        if (in->flags & kInsnBranch) {
            ip = value ? in + in->u.target : in + 1 + in->a;
        } else {
            stack.pushBoolean(value);
            ip = in + 1 + in->a;
        }
        break;
    } while (0);
    DISPATCH();
op_not:
    stack.pushBoolean(!toBoolean(engine, stack.pop()));
    ip = in + 1;
    DISPATCH();

    // --- arithmetic, in place when the operands are numbers ---
op_arithmetic:
    do {
        ip = in + 1;
        if (stack.available() >= 2 && stack.fromTop(0).isNumber() && stack.fromTop(1).isNumber() &&
            !(in->op == opDivide && ctx->legacyNumericMode && stack.fromTop(0).asNumber() == 0)) {
            double b = stack.fromTop(0).asNumber();
            ScriptValue& slot = stack.fromTop(1);
            double a = slot.asNumber();
            double r = in->op == opAdd        ? a + b
                       : in->op == opSubtract ? a - b
                       : in->op == opMultiply ? a * b
                       : in->op == opDivide   ? divideNumbers(a, b)
                                              : std::fmod(a, b);
            slot.setNumber(r);
            stack.drop();
            FAST_DISPATCH();  // numbers: no script ran
        }
        ScriptValue bv = stack.pop();
        ScriptValue av = stack.pop();
        double b = bv.isNumber() ? bv.asNumber() : toNumber(engine, bv);
        double a = av.isNumber() ? av.asNumber() : toNumber(engine, av);
        switch (in->op) {
            case opAdd: stack.pushNumber(a + b); break;
            case opSubtract: stack.pushNumber(a - b); break;
            case opMultiply: stack.pushNumber(a * b); break;
            case opModulo: stack.pushNumber(std::fmod(a, b)); break;
            default:
                if (b == 0 && ctx->legacyNumericMode) stack.push(makeString(engine, "#ERROR#"));
                else stack.pushNumber(divideNumbers(a, b));
                break;
        }
        break;
    } while (0);
    DISPATCH();
op_add2:
    do {
        ip = in + 1;
        if (stack.available() >= 2 && stack.fromTop(0).isNumber() && stack.fromTop(1).isNumber()) {
            double b = stack.fromTop(0).asNumber();
            ScriptValue& slot = stack.fromTop(1);
            slot.setNumber(slot.asNumber() + b);
            stack.drop();
            FAST_DISPATCH();  // numbers: no script ran
        }
        ScriptValue b = stack.pop();
        ScriptValue a = stack.pop();
        if (a.isString() && b.isString()) {
            stack.push(concatenate(engine, a, b));
            break;
        }
        int hint = ctx->codeVersion <= 5 ? kHintNumber : kHintDefault;
        bool ok;
        ScriptValue pa = toPrimitive(engine, a, hint, ok);
        ScriptValue pb = toPrimitive(engine, b, hint, ok);
        if (pa.isString() || pb.isString()) stack.push(concatenate(engine, pa, pb));
        else stack.pushNumber((pa.isNumber() ? pa.asNumber() : toNumber(engine, pa)) +
                              (pb.isNumber() ? pb.asNumber() : toNumber(engine, pb)));
        break;
    } while (0);
    DISPATCH();
op_increment:
    do {
        ip = in + 1;
        double step = in->op == opIncrement ? 1 : -1;
        if (stack.available() && stack.fromTop(0).isNumber()) {
            ScriptValue& slot = stack.fromTop(0);
            slot.setNumber(slot.asNumber() + step);
            FAST_DISPATCH();  // numbers: no script ran
        }
        ScriptValue a = stack.pop();
        stack.pushNumber(toNumber(engine, a) + step);
        break;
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
        // In place, without taking the operands off the stack: a plain own value replaces
        // the receiver (the new value is held before the receiver is let go).
        // (Only names that convert without running script: strings and numbers.)
        if (stack.available() >= 2 && stack.fromTop(1).isObject() &&
            (stack.fromTop(0).isString() || stack.fromTop(0).isNumber())) {
            ScriptObject* object = stack.fromTop(1).asObject();
            if (const ScriptValue* own = ownValueInPlace(object, stack.fromTop(0))) {
                stack.fromTop(1) = *own;
                stack.drop();
                ip = in + 1;
                FAST_DISPATCH();  // ran no script
            }
        }
        ScriptValue name = stack.pop();
        ScriptValue receiver = stack.pop();
        ip = in + 1;
        ScriptValue held;
        ScriptObject* object;
        if (receiver.isObject()) {
            object = receiver.asObject();
        } else {
            object = toObject(engine, core_, receiver);
            if (!object) {
                stack.push(ScriptValue());
                break;
            }
            held = ScriptValue::object(object);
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
        // In place: a plain own slot (or an existing array element below the length) takes
        // the value straight off the stack; nothing here runs script.
        if (stack.available() >= 3 && stack.fromTop(2).isObject() &&
            (stack.fromTop(1).isString() || stack.fromTop(1).isNumber())) {
            if (storeInPlace(stack.fromTop(2).asObject(), stack.fromTop(1), stack.fromTop(0))) {
                stack.cutTo(stack.size() - 3);
                ip = in + 1;
                FAST_DISPATCH();  // ran no script
            }
        }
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
#undef FAST_DISPATCH
#undef SWITCHED
#undef REGISTER_AT
#undef ENTER
}

}  // namespace vexa
