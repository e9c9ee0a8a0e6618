// The fast loop: the instructions that cannot run script (pushes, registers, jumps,
// numeric arithmetic and comparisons, plain member reads and writes, calls of light
// functions found through plain properties and their returns) and calls of natives found
// the same way (which run script only in loops of their own) in a function of their own, small enough that the instruction pointer, the registers and the time-out
// count stay in machine registers. It runs from an instruction the fetch loop has
// checked and stops before an instruction the fetch loop must run, before one the
// decoder marked for a range check, and when the time-out count runs out; an
// instruction it started but that needs script it hands back to be run whole.
#include <cmath>
#include <iterator>

#include "script/interpreter/action_opcodes.h"
#include "script/interpreter/constant_pool.h"
#include "script/interpreter/dispatch_table.h"
#include "script/interpreter/quick_paths.h"
#include "script/interpreter/value_opcodes.h"
#include "script/values/conversions.h"
#include "script/values/string_values.h"

namespace vexa {
namespace {

// The atom of the name a fast member instruction takes from a register or the pool, when
// that name is a string; null otherwise.
NameAtom* fastNameAtom(ScriptEngine& engine, const Insn* in, ScriptValue* regs, ConstantPool* pool) {
    const ScriptValue* name;
    if (in->flags & kInsnSecondRegister) name = &regs[in->a >> 8];
    else if (pool && in[2].a < pool->values.size()) name = &poolEntry(engine, pool, in[2].a);
    else return nullptr;
    ScriptString* body = name->isString() ? name->stringBody() : nullptr;
    return body ? (body->atom ? body->atom : stringAtom(body, engine.atoms)) : nullptr;
}

}  // namespace

ActionInterpreter::FastStop ActionInterpreter::runFast(const Insn* start, uint32_t ticksLeft) {
    // Handler addresses by instruction code, from the dispatch list.
    static constexpr const void* kFastLabels[] = {VEXA_FAST_HANDLERS(VEXA_DISPATCH_LABEL)
                                                      VEXA_FAST_HAND_BACK_HANDLERS(VEXA_DISPATCH_LABEL)};
    static const void* const kFast[] = VEXA_DISPATCH_TABLE(kFastLabels, fast);
    static_assert(std::size(kFast) == 256);

    ValueStack& stack = stack_;
    ActionContext* ctx = top_;  // light calls and returns change it
    ScriptValue* regs = ctx->registers;
    uint32_t ticks = ticksLeft;
    const Insn* in = start;

// Goes on with the instruction at `to`, or stops before it (giving back its tick) when the
// time-out count runs out or the decoder marked it for a range check.
#define NEXT(to)                                                                        \
    do {                                                                                \
        in = (to);                                                                      \
        if (VEXA_UNLIKELY(--ticks == 0 || (in->flags & kInsnRegionCheck))) goto stop;   \
        goto* kFast[in->op];                                                            \
    } while (0)
// The instruction needs what only the fetch loop does: it runs there from its start.
#define SLOW() goto slow

    goto* kFast[in->op];  // the first instruction passed the fetch loop's checks

stop:
    return {in, false, ticks + 1};
slow:
    return {in, true, ticks};

    // --- pushes and registers ---
op_pushRegister:
    stack.push(regs[in->a]);
    NEXT(in + 1);
op_pushNumber:
    stack.pushNumber(in->u.number);
    NEXT(in + 1);
op_pushPool:
    stack.push(poolEntry(engine_, ctx->pool, in->a));
    NEXT(in + 1);
op_pushString:
    stack.push(ctx->code->literals[in->u.index]);
    NEXT(in + 1);
op_pushNull:
    stack.push(ScriptValue::null());
    NEXT(in + 1);
op_pushUndefined:
    stack.push(ScriptValue());
    NEXT(in + 1);
op_pushBoolean:
    stack.pushBoolean(in->a != 0);
    NEXT(in + 1);
op_pushDuplicate:
    if (stack.available()) stack.push(ScriptValue(stack.fromTop(0)));
    else stack.push(ScriptValue());
    NEXT(in + 1);
op_storeRegisterPop:
    regs[in->a] = stack.pop();
    NEXT(in + 2);
op_storeRegister:
    regs[in->a] = stack.available() ? stack.fromTop(0) : ScriptValue();
    NEXT(in + 1);
op_pop:
    stack.drop();
    NEXT(in + 1);
op_constantPool:
    ctx->pool = ctx->code->pools[in->u.index];
    NEXT(in + 1);

    // --- control ---
op_nop:
    NEXT(in + 1);
op_jump:
    NEXT(in + in->u.target);
op_if: {
    bool taken;
    {
        ScriptValue condition = stack.pop();  // let go before the computed jump
        taken = condition.isBoolean() ? condition.asBoolean() : toBoolean(engine_, condition);
    }
    NEXT(taken ? in + in->u.target : in + 1);
}

    // --- register fast paths: when an operand is not a number the plain code follows ---
op_fastCompare: {
    double a, b;
    if (!quick::numericOperands(regs, in, a, b) || std::isnan(a) || std::isnan(b)) NEXT(in + 1);
    const uint8_t op = in->u.fast.op;
    bool result = op == opGreater ? b < a : (op == opLess || op == opLess2) ? a < b : a == b;
    if (in->flags & kInsnInvert) result = !result;
    if (in->flags & kInsnBranch) NEXT(result ? in + in->u.fast.target : in + 1 + in->u.fast.length);
    stack.pushBoolean(result);
    NEXT(in + 1 + in->u.fast.length);
}
op_fastArithmetic: {
    double a, b;
    if (!quick::numericOperands(regs, in, a, b)) NEXT(in + 1);
    const uint8_t op = in->u.fast.op;
    double r = op == opSubtract ? a - b : op == opMultiply ? a * b : a + b;
    if (in->flags & kInsnStore) regs[in->u.fast.reg].setNumber(r);
    else stack.pushNumber(r);
    NEXT(in + 1 + in->u.fast.length);
}
op_fastIncrement: {
    const ScriptValue& x = regs[in->a & 0xFF];
    if (!x.isNumber()) NEXT(in + 1);
    regs[in->u.fast.reg].setNumber(x.asNumber() + (in->u.fast.op == opDecrement ? -1 : 1));
    NEXT((in->flags & kInsnThenJump) ? in + in->u.fast.target : in + 1 + in->u.fast.length);
}
op_fastConstant: {
    if (!stack.available() || !stack.fromTop(0).isNumber()) NEXT(in + 1);
    ScriptValue& top = stack.fromTop(0);
    const double a = top.asNumber();
    const double b = in[1].u.number;
    const uint8_t op = in->u.fast.op;
    top.setNumber(op == opSubtract ? a - b : op == opMultiply ? a * b : a + b);
    NEXT(in + 1 + in->u.fast.length);
}
op_fastGetMember: {
    ScriptValue& object = regs[in->a & 0xFF];
    if (!object.isObject()) {
        // A clip's member, else the plain records.
        if (!fastClipGet(object, in, regs, ctx->pool)) NEXT(in + 1);
        NEXT(in + 1 + in->u.fast.length);
    }
    const ScriptValue* own;
    if (in->flags & kInsnSecondRegister) {
        ScriptValue& name = regs[in->a >> 8];
        if (!(name.isString() || name.isNumber())) NEXT(in + 1);
        own = ownValueInPlace(object.asObject(), name);
        if (!own) NEXT(in + 1);
    } else {
        ConstantPool* pool = ctx->pool;
        uint32_t index = in[2].a;
        if (!pool || index >= pool->values.size()) NEXT(in + 1);
        const ScriptValue& name = poolEntry(engine_, pool, index);
        NameAtom* atom = name.isString() && name.stringBody() ? name.stringBody()->atom : nullptr;
        if (!atom) NEXT(in + 1);
        own = plainOwnValue(object.asObject(), atom);
        if (!own) SLOW();  // a getter, a prototype or __resolve may answer
    }
    stack.push(*own);
    NEXT(in + 1 + in->u.fast.length);
}
op_fastSetMember: {
    ScriptValue& object = regs[in->a & 0xFF];
    if (!object.isObject()) {
        if (!fastClipSet(object, in, regs, ctx->pool)) NEXT(in + 1);
        NEXT(in + 1 + in->u.fast.length);
    }
    ScriptValue* name;
    if (in->flags & kInsnSecondRegister) {
        name = &regs[in->a >> 8];
    } else {
        ConstantPool* pool = ctx->pool;
        uint32_t index = in[2].a;
        name = pool && index < pool->values.size() ? &pool->values[index] : nullptr;
    }
    if (!name || !(name->isString() || name->isNumber())) NEXT(in + 1);
    if (!storeInPlace(object.asObject(), *name, regs[in->u.fast.reg])) NEXT(in + 1);
    NEXT(in + 1 + in->u.fast.length);
}

op_fastUpdateMember:
    if (!fastUpdateMember(ctx, in)) NEXT(in + 1);
    NEXT(in + 1 + in->u.fast.length);

    // --- light calls and returns ---
op_fastCall: {
    uint32_t count;
    const Insn* nameInsn;
    if (!quick::fastCallOperands(in, ctx->pool, count, nameInsn)) NEXT(in + 1);  // the plain records
    const ScriptValue& nameValue = poolEntry(engine_, ctx->pool, nameInsn->a);
    const uint8_t callOp = nameInsn[1].op;
    NameAtom* atom = nameValue.isString() && nameValue.stringBody() ? nameValue.stringBody()->atom : nullptr;
    if (!atom || count > stack.available() || (callOp != opCallFunction && callOp != opCallMethod)) SLOW();
    const ScriptValue* receiver = nullptr;
    const ScriptValue* function = nullptr;
    ScriptObject* foundIn = nullptr;
    if (callOp == opCallFunction) {
        function = cachedVariable(ctx, atom, ctx->code->variableCaches[in->u.fast.target], foundIn);
    } else {
        if (in->op == kOpFastCallMethod) receiver = &regs[in[2].a];
        else if (!(receiver = variableReceiver(ctx, in))) SLOW();
        if (receiver->isObject() && receiver->asObject()->classKind != kClassSuper) {
            bool decided;
            function = quickMember(receiver->asObject(), atom, decided);
        } else if (receiver->isString()) {
            function = stringMethod(atom);
        }
    }
    ScriptObject* callee = function && function->isObject() ? function->asObject() : nullptr;
    if (callee && callee->nativeFunction && count <= kInlineArguments) {
        // A native runs here; script it calls back into runs loops of its own, after which
        // the fetch loop looks at what that script left (an abort, a throw).
        const Insn* after = in + 1 + in->u.fast.length;
        counter_ = ticks;
        const bool completed = fastNativeCall(callee, receiver, foundIn, *ctx->target, count);
        ticks = counter_;
        if (VEXA_UNLIKELY(!completed)) {
            in = after;
            --ticks;  // stop gives back the tick of the instruction it stops before
            goto stop;
        }
        NEXT(after);
    }
    FunctionBody* body = callee ? functionBody(callee) : nullptr;
    const FunctionTemplate* t = body ? body->function.get() : nullptr;
    if (!t || !t->light || t->version < 6 || (t->flags & (kFunctionPreloadRoot | kFunctionPreloadParent))) SLOW();
    const Insn* after = in + 1 + in->u.fast.length;
    ctx->resumeAt = after;
    ActionContext* context;
    if (!(t->flags & kFunctionPreloadThis)) {
        context = enterLightCall(callee, body, count, ScriptValue());
    } else if (receiver) {
        // (caller registers never move, nor does a slot while the call is entered)
        context = enterLightCall(callee, body, count, *receiver);
    } else if (foundIn->classKind == kClassActivation) {
        context = enterLightCall(callee, body, count, *ctx->target);
    } else {
        ScriptValue self = objectValue(engine_, foundIn);
        context = enterLightCall(callee, body, count, self);
    }
    if (!context) {  // the recursion limit (abort) or no memory: undefined is the result
        stack.push(ScriptValue());
        in = after;
        --ticks;  // stop gives back the tick of the instruction it stops before
        goto stop;
    }
    ctx = context;
    regs = ctx->registers;
    NEXT(ctx->resumeAt);
}
op_return:
    if (!returnsLight(ctx)) SLOW();
    {
        ScriptValue result;
        if (in->op == opReturn) result = stack.pop();
        returnFromLight(result);
    }
    ctx = top_;
    regs = ctx->registers;
    NEXT(ctx->resumeAt);

    // --- plain instructions on numbers, strings and plain members ---
op_compare: {
    if (stack.available() < 2 || !stack.fromTop(0).isNumber() || !stack.fromTop(1).isNumber()) SLOW();
    double y = stack.fromTop(0).asNumber();
    double x = stack.fromTop(1).asNumber();
    stack.drop();
    stack.drop();
    bool nan = std::isnan(x) || std::isnan(y);
    quick::Compared result;
    switch (in->op) {
        case opLess2: result = nan ? quick::kUndefinedResult : x < y ? quick::kTrue : quick::kFalse; break;
        case opGreater: result = nan ? quick::kUndefinedResult : y < x ? quick::kTrue : quick::kFalse; break;
        case opLess: result = x < y ? quick::kTrue : quick::kFalse; break;
        default: result = x == y ? quick::kTrue : quick::kFalse; break;
    }
    NEXT(quick::compareOutcome(result, in, stack));
}
op_not:
    stack.pushBoolean(!toBoolean(engine_, stack.pop()));
    NEXT(in + 1);
op_arithmetic: {
    if (stack.available() < 2 || !stack.fromTop(0).isNumber() || !stack.fromTop(1).isNumber() ||
        (in->op == opDivide && ctx->legacyNumericMode && stack.fromTop(0).asNumber() == 0)) {
        SLOW();
    }
    double b = stack.fromTop(0).asNumber();
    ScriptValue& slot = stack.fromTop(1);
    double a = slot.asNumber();
    const uint8_t op = in->op;
    slot.setNumber(op == opAdd        ? a + b
                   : op == opSubtract ? a - b
                   : op == opMultiply ? a * b
                   : op == opDivide   ? divideNumbers(a, b)
                                      : moduloNumbers(a, b));
    stack.drop();
    NEXT(in + 1);
}
op_add2: {
    if (stack.available() < 2) SLOW();
    ScriptValue& b = stack.fromTop(0);
    ScriptValue& a = stack.fromTop(1);
    if (a.isNumber() && b.isNumber()) {
        a.setNumber(a.asNumber() + b.asNumber());
    } else if (a.isString() && b.isString()) {
        a = concatenate(engine_, a, b);
    } else {
        SLOW();  // conversions may call valueOf or toString
    }
    stack.drop();
    NEXT(in + 1);
}
op_increment:
    if (!stack.available() || !stack.fromTop(0).isNumber()) SLOW();
    stack.fromTop(0).setNumber(stack.fromTop(0).asNumber() + (in->op == opIncrement ? 1 : -1));
    NEXT(in + 1);
op_getMember: {
    // A plain own value replaces the receiver (held before the receiver is let go).
    if (stack.available() < 2 || !stack.fromTop(1).isObject() ||
        !(stack.fromTop(0).isString() || stack.fromTop(0).isNumber())) {
        if (stack.available() >= 2 && stackClipGet()) NEXT(in + 1);
        SLOW();
    }
    const ScriptValue* own = ownValueInPlace(stack.fromTop(1).asObject(), stack.fromTop(0));
    if (!own) SLOW();
    stack.fromTop(1) = *own;
    stack.drop();
    NEXT(in + 1);
}
op_setMember:
    if (stack.available() < 3 || !stack.fromTop(2).isObject() ||
        !(stack.fromTop(1).isString() || stack.fromTop(1).isNumber()) ||
        !storeInPlace(stack.fromTop(2).asObject(), stack.fromTop(1), stack.fromTop(0))) {
        if (stack.available() >= 3 && stackClipSet()) NEXT(in + 1);
        SLOW();
    }
    stack.cutTo(stack.size() - 3);
    NEXT(in + 1);

#undef NEXT
#undef SLOW
}

// The paths for clips and natives stay out of the loop's body: the loop keeps its state in
// machine registers only while its body stays small.

bool ActionInterpreter::fastClipGet(const ScriptValue& object, const Insn* in, ScriptValue* regs, ConstantPool* pool) {
    ScriptObject* clip = quickClip(object);
    NameAtom* atom = clip ? fastNameAtom(engine_, in, regs, pool) : nullptr;
    ScriptValue value;
    if (!atom || !clipMemberInPlace(clip, atom, value)) return false;
    stack_.push(std::move(value));
    return true;
}

bool ActionInterpreter::fastClipSet(const ScriptValue& object, const Insn* in, ScriptValue* regs, ConstantPool* pool) {
    ScriptObject* clip = quickClip(object);
    NameAtom* atom = clip ? fastNameAtom(engine_, in, regs, pool) : nullptr;
    return atom && clipStoreInPlace(clip, atom, regs[in->u.fast.reg]);
}

bool ActionInterpreter::fastUpdateMember(ActionContext* ctx, const Insn* in) {
    // What getMember and setMember do without running script, on a member that holds a
    // number: a plain own property, or a clip's member and property.
    const ScriptValue& object = ctx->registers[in->a];
    ScriptObject* clip = quickClip(object);
    if (!clip && !object.isObject()) return false;
    const ScriptValue& name = poolEntry(engine_, ctx->pool, in[2].a);  // (pool entries carry their atom)
    NameAtom* atom = name.isString() && name.stringBody() ? name.stringBody()->atom : nullptr;
    if (!atom) return false;
    ScriptValue read;
    const ScriptValue* value;
    if (clip) {
        if (!clipMemberInPlace(clip, atom, read)) return false;
        value = &read;
    } else if (!(value = plainOwnValue(object.asObject(), atom))) {
        return false;
    }
    if (!value->isNumber()) return false;
    const double x = value->asNumber();
    const uint8_t op = in->u.fast.op;
    const double k = op == opIncrement ? 1 : op == opDecrement ? -1 : in[6].u.number;
    const ScriptValue result = ScriptValue::number(op == opSubtract ? x - k : op == opMultiply ? x * k : x + k);
    return clip ? clipStoreInPlace(clip, atom, result) : storePlainOwnValue(object.asObject(), atom, result);
}

bool ActionInterpreter::stackClipGet() {
    if (!stack_.fromTop(1).isClip() || !stack_.fromTop(0).isString()) return false;
    ScriptObject* clip = quickClip(stack_.fromTop(1));
    NameAtom* atom = clip ? memberName(stack_.fromTop(0)) : nullptr;
    ScriptValue value;
    if (!atom || !clipMemberInPlace(clip, atom, value)) return false;
    stack_.fromTop(1) = std::move(value);
    stack_.drop();
    return true;
}

bool ActionInterpreter::stackClipSet() {
    if (!stack_.fromTop(2).isClip() || !stack_.fromTop(1).isString()) return false;
    ScriptObject* clip = quickClip(stack_.fromTop(2));
    NameAtom* atom = clip ? memberName(stack_.fromTop(1)) : nullptr;
    if (!atom || !clipStoreInPlace(clip, atom, stack_.fromTop(0))) return false;
    stack_.cutTo(stack_.size() - 3);
    return true;
}

const ScriptValue* ActionInterpreter::variableReceiver(ActionContext* ctx, const Insn* in) {
    const ScriptValue& name = poolEntry(engine_, ctx->pool, in[2].a);
    NameAtom* atom = name.isString() && name.stringBody() ? name.stringBody()->atom : nullptr;
    ScriptObject* foundIn;
    return atom ? cachedVariable(ctx, atom, ctx->code->variableCaches[in->u.fast.target], foundIn) : nullptr;
}

bool ActionInterpreter::fastNativeCall(ScriptObject* callee, const ScriptValue* receiverRegister, ScriptObject* foundIn,
                                       const ScriptValue& target, uint32_t count) {
    // A copy: script the native runs may overwrite the register or slot it came from.
    const ScriptValue self = receiverRegister                          ? *receiverRegister
                             : foundIn->classKind == kClassActivation ? target
                                                                      : objectValue(engine_, foundIn);
    callNativeOnStack(callee, self, count);
    return !(engine_.abort | throwing_);
}

}  // namespace vexa
