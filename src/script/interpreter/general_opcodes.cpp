// The opcodes outside the fetch loop's fast paths: calls, strings, bits, objects,
// variables by less common forms, timelines and the other subsystems.
#include <cmath>
#include <string>

#include "script/interpreter/action_opcodes.h"
#include "script/interpreter/interpreter.h"
#include "script/interpreter/string_opcodes.h"
#include "script/interpreter/value_opcodes.h"
#include "script/objects/object_members.h"
#include "script/script_engine.h"
#include "script/values/conversions.h"
#include "script/values/number_text.h"
#include "script/values/string_values.h"

namespace vexa {
namespace {

// A name counts as absent when it is undefined or a string with no body. invokeCall then calls the
// receiver itself, or for `super` the superclass constructor, instead of looking up a member.
bool emptyName(const ScriptValue& name) { return name.isUndefined() || (name.isString() && !name.stringBody()); }

// Numbers pass through as they are, and only other values go through toNumber.
double numberOf(ScriptEngine& engine, const ScriptValue& v) { return v.isNumber() ? v.asNumber() : toNumber(engine, v); }

// A count popped from the stack: at most the values the context has.
uint32_t popCount(ScriptEngine& engine, ValueStack& stack) {
    // The count is clamped so a call never takes more values than the stack holds. `!(n > 0)` is
    // also true for NaN, so NaN, zero and negative counts all give 0. For example, 5 with 3 values
    // available gives 3, and 2.7 with 10 available truncates to 2.
    double n = numberOf(engine, stack.pop());
    uint32_t available = stack.available();
    if (!(n > 0)) return 0;
    return n >= available ? available : static_cast<uint32_t>(n);
}

}  // namespace

// Uses the integer remainder when both operands are exact whole numbers below 2^31, with a
// non-negative and b positive. signbit keeps -0 out of that path, so fmod returns -0 for it. For
// example, 7 % 3 takes the fast path and gives 1. 7.5 % 2 fails the `x == a` check and fmod gives
// 1.5. A b of 0 always reaches fmod and gives NaN.
double moduloNumbers(double a, double b) {
    if (!std::signbit(a) && a < 2147483648.0 && b > 0 && b < 2147483648.0) {
        const uint32_t x = static_cast<uint32_t>(a);
        const uint32_t y = static_cast<uint32_t>(b);
        if (x == a && y == b) return x % y;
    }
    return std::fmod(a, b);
}

// The walk starts at the value's next prototype, not at the value itself, and compares each step
// with the constructor's `prototype` member. At each step it also checks the interface list that
// opImplementsOp records on prototypes. An interface matches when it is the constructor itself or
// when its prototype equals the constructor's prototype. A primitive value is never an instance.
bool isInstance(ScriptEngine& engine, const ScriptValue& value, const ScriptValue& constructorValue) {
    ScriptObject* object = value.isObject() || value.isClip() ? referencedObject(engine, value) : nullptr;
    ScriptObject* constructor = referencedObject(engine, constructorValue);
    if (!object || !constructor) return false;
    ScriptValue protoValue = getMember(engine, constructor, engine.names.prototype, false);
    ScriptObject* proto = protoValue.isObject() ? protoValue.asObject() : nullptr;
    if (!proto) return false;
    ScriptObject* current = nextPrototype(engine, object);
    for (int step = 0; current; ++step) {
        // Past kPrototypeWalkLimit steps the whole run is aborted, so a chain that is too long or
        // cyclic ends the scripts instead of looping forever.
        if (step >= kPrototypeWalkLimit) {
            engine.abort = true;
            return false;
        }
        if (current == proto) return true;
        if (current->interfaces) {
            for (const ScriptValue& interface : *current->interfaces) {
                ScriptObject* i = referencedObject(engine, interface);
                if (!i) continue;
                if (i == constructor) return true;
                ScriptValue p = getMember(engine, i, engine.names.prototype, false);
                if (p.isObject() && p.asObject() == proto) return true;
            }
        }
        current = nextPrototype(engine, current);
    }
    return false;
}

// The stack holds, from the top: the name, then the receiver for the two method forms, then the
// argument count, then the arguments.
const Insn* ActionInterpreter::callOpcode(ActionContext* ctx, const Insn* in, std::vector<ScriptValue>& args) {
    ScriptValue name = stack_.pop();
    ScriptValue receiverValue;
    if (in->op == opCallMethod || in->op == opNewMethod) receiverValue = stack_.pop();
    // The arguments stay the top n values (first argument on top) until the call takes them.
    const uint32_t n = popCount(engine_, stack_);
    return invokeCall(ctx, in + 1, in->op, name, receiverValue, n, args);
}

const Insn* ActionInterpreter::invokeCall(ActionContext* ctx, const Insn* next, uint8_t op, ScriptValue& name,
                                          const ScriptValue& receiverValue, uint32_t argCount,
                                          std::vector<ScriptValue>& args) {
    ScriptEngine& engine = engine_;
    ValueStack& stack = stack_;
    const bool method = op == opCallMethod || op == opNewMethod;
    const bool construct = op == opNewObject || op == opNewMethod;
    // The count is clamped again here, because callers other than callOpcode pass their own
    // argCount.
    const uint32_t n = argCount < stack.available() ? argCount : stack.available();
    // Removes the arguments unread, so a call that fails still consumes its arguments and pushes
    // exactly one result.
    auto dropArguments = [&] { stack.cutTo(stack.size() - n); };

    ScriptValue function;
    ScriptValue held;
    ScriptObject* object = nullptr;   // the receiver of a method call
    ScriptObject* foundIn = nullptr;  // where a function called by name was found
    NameAtom* foundAs = nullptr;
    bool isSuper = false;
    if (!method) {
        function = getVariable(ctx, name, &foundIn);
    } else {
        // Methods of a string primitive are called directly with the string as `this`, so no
        // wrapper object is made. Construction still goes the general way.
        if (receiverValue.isString() && !construct) {
            if (const ScriptValue* native = stringMethod(memberName(name))) {
                callNativeOnStack(native->asObject(), receiverValue, n);
                return next;
            }
        }
        // The receiver value keeps an object alive; a wrapper of a primitive is held here.
        object = receiverValue.isObject() ? receiverValue.asObject() : toObject(engine, receiverValue);
        // A receiver that gives no object yields undefined after its arguments are dropped.
        if (!object) {
            dropArguments();
            stack.push(ScriptValue());
            return next;
        }
        if (!receiverValue.isObject()) held = ScriptValue::retainObject(object);
        isSuper = object->classKind == kClassSuper;
        if (emptyName(name)) {
            // A call of the object itself; for `super`, the superclass constructor.
            function = isSuper ? getMember(engine, object, engine.names.constructorLink, false)
                               : ScriptValue::retainObject(object);
        } else if ((foundAs = memberName(name))) {
            function = getMember(engine, object, foundAs, true);
        }
    }
    // `this`: the receiver (the bound object for `super`); for a call by name the object
    // the function was found on, or the target for a local.
    auto self = [&]() -> ScriptValue {
        // For `super`, `this` is the object's primitive field. For a function found by name on a
        // non-activation object, `this` is that object. A local (found on an activation) or a
        // global lookup with no holder gets the context's target.
        if (method) return isSuper ? object->primitive : objectValue(engine, object);
        if (foundIn && foundIn->classKind != kClassActivation) return objectValue(engine, foundIn);
        return *ctx->target;
    };

    ScriptObject* callee = function.isObject() ? function.asObject() : nullptr;
    // Calling something that is not a callable object is not an error: the result is undefined.
    if (!callee || !callee->isCallable()) {
        dropArguments();
        stack.push(ScriptValue());
        return next;
    }
    // Constructors never take the light path, because body stays null for them.
    FunctionBody* body = construct ? nullptr : functionBody(callee);
    // A light call leaves its arguments on the stack for enterLightCall to take. resumeAt is
    // stored first so its return continues at `next`. `this` is computed only when the function
    // asks for it to be preloaded.
    if (body && body->function->light) {
        ctx->resumeAt = next;
        ScriptValue thisValue = (body->function->flags & kFunctionPreloadThis) ? self() : ScriptValue();
        ActionContext* context = enterLightCall(callee, body, n, thisValue);
        if (context) return context->resumeAt;
        stack.push(ScriptValue());
        return next;
    }
    ScriptValue thisValue = self();
    ScriptValue constructed;
    if (construct) {
        constructed = newConstructed(callee);
        thisValue = constructed;
    }
    // A native function reads its arguments from the stack itself. For construction it also
    // receives the new object.
    if (callee->nativeFunction) {
        callNativeOnStack(callee, thisValue, n, construct ? &constructed : nullptr);
        return next;
    }
    args.clear();
    // The first argument is on top, so popping in order gives args[0] as the first argument.
    for (uint32_t i = 0; i < n; ++i) args.push_back(stack.pop());
    ctx->resumeAt = next;
    // The receiver and member name are passed only for a method call by name, and not for a call
    // of the object itself.
    ActionContext* context = enterFunction(callee, thisValue, args, foundAs ? object : nullptr, foundAs, construct,
                                           constructed, false);
    if (!context) {
        stack.push(ScriptValue());
        return next;
    }
    return context->resumeAt;
}

// Returns the next instruction to run. This is `in + 1` except for the wait-for-frame opcodes,
// which can jump, and for calls, which can return the first instruction of a new context.
const Insn* ActionInterpreter::generalOpcode(ActionContext* ctx, const Insn* in) {
    ScriptEngine& engine = engine_;
    ValueStack& stack = stack_;
    auto number = [&](const ScriptValue& v) { return numberOf(engine, v); };
    auto pushString = [&](std::string_view text) { stack.push(makeString(engine, text)); };
    const Insn* next = in + 1;
    switch (in->op) {
        case opToInteger: stack.pushNumber(toInt32(number(stack.pop()))); break;
        case opToNumber: stack.pushNumber(number(stack.pop())); break;
        case opToString: stack.push(toStringValue(engine, stack.pop())); break;
        case opBitAnd:
        case opBitOr:
        case opBitXor:
        case opBitLShift:
        case opBitRShift:
        case opBitURShift: {
            int32_t b = toInt32(number(stack.pop()));
            int32_t a = toInt32(number(stack.pop()));
            uint32_t ua = static_cast<uint32_t>(a);
            // Only the low five bits of the shift count are used, so a shift by 33 acts as a shift
            // by 1. The left shift is done on the unsigned value and reread as int32: 1 << 31
            // gives -2147483648. The unsigned right shift of -1 by 0 gives 4294967295.
            uint32_t shift = static_cast<uint32_t>(b) & 31;
            double r;
            switch (in->op) {
                case opBitAnd: r = a & b; break;
                case opBitOr: r = a | b; break;
                case opBitXor: r = a ^ b; break;
                case opBitLShift: r = static_cast<int32_t>(ua << shift); break;
                case opBitRShift: r = a >> shift; break;
                default: r = ua >> shift; break;
            }
            stack.pushNumber(r);
            break;
        }
        // Both operands have already been evaluated and popped, so there is no short circuit here.
        // The result is always a boolean.
        case opAnd:
        case opOr: {
            bool b = toBoolean(engine, stack.pop());
            bool a = toBoolean(engine, stack.pop());
            stack.pushBoolean(in->op == opAnd ? (a && b) : (a || b));
            break;
        }

        // --- strings ---
        case opStringEquals:
        case opStringLess:
        case opStringGreater: {
            ScriptValue b = stack.pop();
            ScriptValue a = stack.pop();
            // compareStringOperands gives the sign of the ordering, and each of the three opcodes
            // tests it differently.
            int order = compareStringOperands(engine, a, b);
            stack.pushBoolean(in->op == opStringEquals ? order == 0 : in->op == opStringLess ? order < 0 : order > 0);
            break;
        }
        case opStringAdd: {
            ScriptValue b = stack.pop();
            ScriptValue a = stack.pop();
            stack.push(concatenate(engine, a, b));
            break;
        }
        case opStringLength:
        // The multibyte variants share the code and differ only by the flag.
        case opMBStringLength: stack.push(stringLength(engine, stack.pop(), in->op == opMBStringLength)); break;
        case opStringExtract:
        case opMBStringExtract: {
            ScriptValue count = stack.pop();
            ScriptValue index = stack.pop();
            ScriptValue text = stack.pop();
            stack.push(stringExtract(engine, text, index, count, in->op == opMBStringExtract));
            break;
        }
        case opCharToAscii:
        case opMBCharToAscii: stack.push(characterCode(engine, stack.pop(), in->op == opMBCharToAscii)); break;
        case opAsciiToChar:
        case opMBAsciiToChar: stack.push(characterOfCode(engine, stack.pop(), in->op == opMBAsciiToChar)); break;

        case opStackSwap: {
            ScriptValue b = stack.pop();
            ScriptValue a = stack.pop();
            stack.push(std::move(b));
            stack.push(std::move(a));
            break;
        }

        // --- variables ---
        case opDefineLocal: {
            // The value is on top and the name is under it.
            ScriptValue value = stack.pop();
            ScriptValue name = stack.pop();
            defineLocal(ctx, name, value, false);
            break;
        }
        // Defines the name with undefined, and with the flag set that the one-value form leaves
        // clear.
        case opDefineLocal2: {
            ScriptValue name = stack.pop();
            defineLocal(ctx, name, ScriptValue(), true);
            break;
        }
        // A primitive receiver is wrapped, and `held` keeps the wrapper alive through the delete.
        // The result is false when there is no object or the name is not a member name.
        case opDelete: {
            ScriptValue name = stack.pop();
            ScriptValue receiverValue = stack.pop();
            ScriptObject* object = toObject(engine, receiverValue);
            ScriptValue held = object ? ScriptValue::retainObject(object) : ScriptValue();
            NameAtom* atom = object ? memberName(name) : nullptr;
            stack.pushBoolean(object && atom && deleteMember(engine, object, atom));
            break;
        }
        case opDelete2: {
            ScriptValue name = stack.pop();
            stack.pushBoolean(deleteVariable(ctx, name));
            break;
        }

        // --- objects ---
        case opInitArray: {
            // Elements are popped top first, so the value on top becomes element 0. They are
            // popped even when the array could not be made, which keeps the stack balanced.
            uint32_t n = popCount(engine, stack);
            // An array or object that cannot be made is undefined.
            ScriptObject* array = newArray(engine);
            ScriptValue held = array ? ScriptValue::retainObject(array) : ScriptValue();
            for (uint32_t i = 0; i < n; ++i) {
                ScriptValue element = stack.pop();
                if (array) appendElement(engine, array, element);
            }
            stack.push(std::move(held));
            break;
        }
        case opInitObject: {
            double n = number(stack.pop());
            // The pair count is clamped to half the values available. For example, 3 pairs asked
            // for with 5 values available gives fmin(3, 2) = 2. Each pair has its value on top and
            // its name under it. A pair whose name is not a member name is popped and skipped.
            uint32_t pairs = n > 0 ? static_cast<uint32_t>(std::fmin(n, stack.available() / 2)) : 0;
            ScriptObject* object = newPlainObject(engine);
            ScriptValue held = object ? ScriptValue::retainObject(object) : ScriptValue();
            for (uint32_t i = 0; i < pairs; ++i) {
                ScriptValue value = stack.pop();
                ScriptValue name = stack.pop();
                NameAtom* atom = memberName(name);
                if (object && atom) setMember(engine, object, atom, value);
            }
            stack.push(std::move(held));
            break;
        }
        case opTypeOf: pushString(typeOf(engine, stack.pop())); break;
        case opTargetPath: {
            ScriptValue value = stack.pop();
            // Only a clip has a target path; any other value gives undefined.
            if (value.isClip()) pushString(clipValuePath(engine, value.asClip()));
            else stack.push(ScriptValue());
            break;
        }
        case opEnumerate:
        case opEnumerate2: {
            ScriptValue value = stack.pop();
            // opEnumerate pops a variable name and enumerates that variable's value. opEnumerate2
            // enumerates the popped value itself.
            if (in->op == opEnumerate) value = getVariable(ctx, value);
            ScriptObject* object = value.isObject() || value.isClip() ? referencedObject(engine, value) : nullptr;
            ScriptValue held = object ? ScriptValue::retainObject(object) : ScriptValue();
            // The null is pushed under the names as the marker that ends the enumeration. It is
            // pushed even when there is nothing to enumerate, so the loop that follows sees an
            // empty enumeration.
            stack.push(ScriptValue::null());
            if (!object) break;
            std::vector<ScriptValue> names;
            // For a clip, the targets bridge fills the vector before enumerate is given the same
            // vector. The names are then pushed in vector order, so the last one ends up on top.
            if (object->clip && bridges.targets) bridges.targets->childNames(engine, object, names);
            enumerate(engine, object, names);
            for (ScriptValue& name : names) stack.push(std::move(name));
            break;
        }
        case opCastOp: {
            ScriptValue object = stack.pop();
            ScriptValue constructor = stack.pop();
            // The object is on top and the constructor under it. The result is the object itself
            // when it is an instance, otherwise null.
            stack.push(isInstance(engine, object, constructor) ? object : ScriptValue::null());
            break;
        }
        case opImplementsOp: {
            ScriptValue constructorValue = stack.pop();
            // The constructor is on top, then the count, then the interfaces. All the interfaces
            // are popped before any check, so the stack stays balanced when the constructor has no
            // object prototype.
            uint32_t n = popCount(engine, stack);
            ScriptObject* constructor = referencedObject(engine, constructorValue);
            ScriptValue proto = constructor ? getMember(engine, constructor, engine.names.prototype, false) : ScriptValue();
            std::vector<ScriptValue> interfaces;
            for (uint32_t i = 0; i < n; ++i) interfaces.push_back(stack.pop());
            if (!proto.isObject()) break;
            ScriptObject* p = proto.asObject();
            // The interface list is made on first use with a non-throwing new. Only values that
            // reference an object are recorded, and isInstance later walks this list.
            if (!p->interfaces) p->interfaces = new (std::nothrow) std::vector<ScriptValue>();
            if (!p->interfaces) break;  // not recorded when memory runs out
            for (ScriptValue& i : interfaces) {
                if (referencedObject(engine, i)) p->interfaces->push_back(std::move(i));
            }
            break;
        }
        // The superclass is on top and the subclass under it. The subclass gets a fresh prototype
        // whose `proto` link points to the superclass's prototype, when that prototype is an
        // object, and whose constructor link points to the superclass. The subclass's old
        // prototype object is replaced as a whole.
        case opExtends: {
            ScriptValue superclass = stack.pop();
            ScriptValue subclass = stack.pop();
            ScriptObject* sub = referencedObject(engine, subclass);
            ScriptObject* super = referencedObject(engine, superclass);
            if (!sub || !super) break;
            ScriptObject* prototype = newObject(engine);
            if (!prototype) break;
            ScriptValue held = ScriptValue::retainObject(prototype);
            ScriptValue superPrototype = getMember(engine, super, engine.names.prototype, false);
            if (superPrototype.isObject()) {
                setMember(engine, prototype, engine.names.proto, superPrototype, kPropertyNotEnumerated);
            }
            setMember(engine, prototype, engine.names.constructorLink, superclass,
                      kPropertyNotEnumerated | kPropertyVersion6);
            setMember(engine, sub, engine.names.prototype, held, kPropertyNotEnumerated | kPropertyProtected);
            break;
        }
        case opDefineFunction:
        // u.index selects an entry of the compiled code's function table.
        case opDefineFunction2: defineFunction(ctx, ctx->code->functions[in->u.index]); break;

        // --- timelines and clips ---
        case opNextFrame:
        case opPrevFrame:
        case opPlay:
        case opStop: {
            // Each timeline opcode does nothing when there is no target or no timeline bridge.
            ScriptObject* target = targetObject(ctx);
            TimelineBridge* timeline = bridges.timeline;
            if (!target || !timeline) break;
            if (in->op == opNextFrame) timeline->nextFrame(engine, target);
            else if (in->op == opPrevFrame) timeline->prevFrame(engine, target);
            else if (in->op == opPlay) timeline->play(engine, target);
            else timeline->stop(engine, target);
            break;
        }
        case opGotoFrame:
            if (ScriptObject* target = targetObject(ctx); target && bridges.timeline) {
                bridges.timeline->gotoFrame(engine, target, in->u.index);
            }
            break;
        case opGoToLabel:
            if (ScriptObject* target = targetObject(ctx); target && bridges.timeline) {
                bridges.timeline->gotoLabel(engine, target, ctx->code->texts[in->u.index]);
            }
            break;
        case opGotoFrame2: {
            ScriptValue frame = stack.pop();
            ScriptObject* target = targetObject(ctx);
            if (!target || !bridges.timeline) break;
            std::string text = convertToString(engine, frame);
            // Bit 1 of `a` decides whether u.index is passed or 0 is passed instead. Bit 0 becomes
            // the final flag.
            bridges.timeline->gotoFrameExpression(engine, target, text, (in->a & 2) ? in->u.index : 0, (in->a & 1) != 0);
            break;
        }
        case opWaitForFrame: {
            ScriptObject* target = targetObject(ctx);
            // When the frame is not loaded, execution jumps by u.target instructions relative to
            // this one. Otherwise it goes on with the next instruction.
            if (target && bridges.timeline && !bridges.timeline->isFrameLoaded(engine, target, in->a)) {
                next = in + in->u.target;
            }
            break;
        }
        case opWaitForFrame2: {
            ScriptValue frame = stack.pop();
            ScriptObject* target = targetObject(ctx);
            if (target && bridges.timeline && !bridges.timeline->isFrameLoaded(engine, target, frame)) {
                next = in + in->u.target;
            }
            break;
        }
        case opCall: {
            ScriptValue frame = stack.pop();
            ScriptObject* target = targetObject(ctx);
            if (!target || !bridges.timeline) break;
            std::vector<ActionBlock> blocks;
            ScriptObject* runOn = target;
            std::string text = convertToString(engine, frame);
            // frameActions may change runOn, and each block runs with that clip as its target, or
            // with the current target when runOn is null.
            if (!bridges.timeline->frameActions(engine, target, text, blocks, runOn)) break;
            // resumeAt is stored before the blocks run, because runBlock pushes new contexts above
            // this one.
            ctx->resumeAt = next;
            ScriptValue clip = objectValue(engine, runOn ? runOn : target);
            for (const ActionBlock& block : blocks) {
                // A nested block counts as a nested run, so frames that call themselves stop.
                bool ok = block.movie && beginRun();
                if (ok) runBlock(blockCode(engine, block.movie, block.bytes, block.length), block.movie, clip, ctx->domain);
                endRun();
                if (!ok) break;
            }
            break;
        }
        case opSetTarget: setTarget(ctx, ctx->code->texts[in->u.index]); break;
        case opSetTarget2: {
            ScriptValue path = stack.pop();
            setTarget(ctx, convertToString(engine, path));
            break;
        }
        case opGetProperty: {
            ScriptValue index = stack.pop();
            ScriptValue targetValue = stack.pop();
            ScriptObject* clip = resolveTargetValue(ctx, targetValue);
            if (clip && bridges.targets) {
                // The property index is the popped value converted to int32. With no clip or no
                // targets bridge, the result is undefined.
                stack.push(bridges.targets->getProperty(engine, clip, toInt32(number(index))));
            } else {
                stack.push(ScriptValue());
            }
            break;
        }
        case opSetProperty: {
            ScriptValue value = stack.pop();
            ScriptValue index = stack.pop();
            ScriptValue targetValue = stack.pop();
            ScriptObject* clip = resolveTargetValue(ctx, targetValue);
            if (clip && bridges.targets) bridges.targets->setProperty(engine, clip, toInt32(number(index)), value);
            break;
        }
        case opCloneSprite: {
            ScriptValue depth = stack.pop();
            ScriptValue name = stack.pop();
            ScriptValue source = stack.pop();
            double d = number(depth);
            ScriptObject* clip = resolveTargetValue(ctx, source);
            // A negative depth is ignored, and so is NaN, because `d >= 0` is false for it.
            if (clip && bridges.timeline && d >= 0) {
                bridges.timeline->cloneSprite(engine, clip, convertToString(engine, name), toInt32(d));
            }
            break;
        }
        case opRemoveSprite: {
            ScriptValue targetValue = stack.pop();
            ScriptObject* clip = resolveTargetValue(ctx, targetValue);
            if (clip && bridges.timeline) bridges.timeline->removeSprite(engine, clip);
            break;
        }
        case opStartDrag: {
            ScriptValue targetValue = stack.pop();
            bool lockCenter = toBoolean(engine, stack.pop());
            // Only a value of exactly 1 constrains the drag. Any other value leaves the four
            // rectangle values unpopped and passes zeros.
            bool constrained = number(stack.pop()) == 1;
            double rect[4] = {0, 0, 0, 0};  // left, top, right, bottom, popped from the bottom up
            if (constrained) {
                for (int i = 3; i >= 0; --i) rect[i] = number(stack.pop());
            }
            ScriptObject* clip = resolveTargetValue(ctx, targetValue);
            if (clip && bridges.input) {
                bridges.input->startDrag(engine, clip, lockCenter, constrained, rect[0], rect[1], rect[2], rect[3]);
            }
            break;
        }
        case opEndDrag:
            if (bridges.input) bridges.input->endDrag(engine);
            break;
        case opGetURL:
            if (bridges.loading) {
                // The URL and the target are consecutive text entries starting at u.index, and the
                // method argument is 0.
                bridges.loading->getURL(engine, targetObject(ctx), ctx->code->texts[in->u.index],
                                        ctx->code->texts[in->u.index + 1], 0);
            }
            break;
        case opGetURL2: {
            ScriptValue target = stack.pop();
            ScriptValue url = stack.pop();
            if (bridges.loading) {
                // The URL is under the target. The low byte of `a` is passed as the method
                // argument.
                bridges.loading->getURL(engine, targetObject(ctx), convertToString(engine, url),
                                        convertToString(engine, target), static_cast<uint8_t>(in->a));
            }
            break;
        }
        case opToggleQuality:
            if (bridges.stage) bridges.stage->toggleQuality(engine);
            break;
        case opStopSounds:
            if (bridges.sound) bridges.sound->stopAllSounds(engine);
            break;

        // --- the rest ---
        case opTrace: {
            ScriptValue value = stack.pop();
            // The value is converted to text even when no trace sink is set.
            std::string text = convertToString(engine, value);
            if (traceSink) traceSink->trace(text);
            break;
        }
        case opGetTime: stack.pushNumber(now()); break;
        case opRandomNumber: {
            int32_t max = toInt32(number(stack.pop()));
            uint32_t r = nextRandom();
            // A maximum of zero or less gives 0. Otherwise the result is in [0, max): for example,
            // a max of 10 gives r % 10, which is 0 to 9.
            stack.pushNumber(max <= 0 ? 0 : r % static_cast<uint32_t>(max));
            break;
        }
        default: break;  // opcodes without effect
    }
    return next;
}

}  // namespace vexa
