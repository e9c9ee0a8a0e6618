// Function definitions and calls: function objects and their captured scope, call
// contexts with registers, parameters, `this`, `arguments` and `super`, natives, and the
// objects that constructors start from.
#include <new>

#include "script/interpreter/action_opcodes.h"
#include "script/interpreter/constant_pool.h"
#include "script/interpreter/interpreter.h"
#include "script/native_call.h"
#include "script/objects/object_members.h"
#include "script/objects/property_table.h"
#include "script/script_engine.h"
#include "script/values/conversions.h"

namespace vexa {
namespace {

// Every hidden member set below uses this flag; the constructor link also gets kPropertyVersion6.
constexpr uint32_t kHidden = kPropertyNotEnumerated;

// Only bodies tagged with kFunctionBodyOwner (those defineFunction makes) count. For any other
// bytecode body this gives null, and enterFunction then refuses the call.
FunctionBody* bodyOf(ScriptObject* function) {
    BytecodeBody* body = function->bytecodeBody;
    return body && body->owner == &kFunctionBodyOwner ? static_cast<FunctionBody*>(body) : nullptr;
}

}  // namespace

// The activation object is made on first use and kept with an internal reference by the context.
// The result is null when memory runs out.
ScriptObject* ActionInterpreter::activationOf(ActionContext* context) {
    if (!context->activation) {
        ScriptObject* activation = newObject(engine_);
        if (!activation) return nullptr;
        activation->classKind = kClassActivation;
        retainInternal(activation);
        context->activation = activation;
    }
    return context->activation;
}

// When no activation can be made, the value is silently not stored.
void ActionInterpreter::setLocal(ActionContext* context, NameAtom* name, const ScriptValue& value) {
    if (ScriptObject* activation = activationOf(context)) setMember(engine_, activation, name, value);
}

// The function object lives only in value until it is stored or pushed, so each early return drops
// it. An anonymous function is pushed as an expression value. A named one becomes a local in a
// version 6+ function call, or otherwise a member of the target clip.
void ActionInterpreter::defineFunction(ActionContext* context, FunctionTemplate* function) {
    ScriptObject* object = newScriptFunction(engine_);
    if (!object) return;
    ScriptValue value = ScriptValue::retainObject(object);
    // A function whose body or scope cannot be had is not defined (the object goes with value).
    auto* body = new (std::nothrow) FunctionBody();
    if (!body) return;
    body->owner = &kFunctionBodyOwner;
    body->function = TemplateRef::retain(function);
    body->pool = ConstantPoolRef::retain(context->pool);
    // This copy of the clip is what later version 6+ calls use as their target and home target.
    body->definingTarget = *context->homeTarget;
    // The body is attached before the scope capture, so when the capture fails the body goes with
    // the object.
    object->bytecodeBody = body;
    // Code of version 6 and up resolves names through the chain it was defined in.
    if (function->version >= 6) {
        object->definitionScope = captureScope(context);
        if (!object->definitionScope) return;
    }
    if (!function->name) {
        stack_.push(std::move(value));
    } else if (context->isFunctionCall && context->codeVersion >= 6) {
        setLocal(context, function->name, value);
    } else if (ScriptObject* target = targetObject(context)) {
        setMember(engine_, target, function->name, value);
    }
}

// An array of the arguments with hidden callee and caller members. It runs after openCall has
// pushed the new context, so top_->caller is the calling context. caller is that context's
// function, or null when it is not a function call.
ScriptValue ActionInterpreter::makeArguments(const std::vector<ScriptValue>& args, ScriptObject* callee) {
    ScriptObject* array = newArray(engine_);
    if (!array) return ScriptValue();
    ScriptValue value = ScriptValue::retainObject(array);
    for (const ScriptValue& arg : args) appendElement(engine_, array, arg);
    ActionContext* caller = top_ ? top_->caller : nullptr;
    ScriptObject* calling = caller && caller->isFunctionCall ? caller->function : nullptr;
    setMember(engine_, array, engine_.names.callee, ScriptValue::retainObject(callee), kHidden);
    setMember(engine_, array, engine_.names.caller, calling ? ScriptValue::retainObject(calling) : ScriptValue::null(), kHidden);
    return value;
}

// The super object wraps `this` as its primitive. It takes its prototype from one step above home
// and copies home's constructor link. With a null home it has neither.
ScriptValue ActionInterpreter::makeSuper(ScriptObject* home, const ScriptValue& thisValue) {
    ScriptObject* object = newObject(engine_);
    if (!object) return ScriptValue();
    ScriptValue value = ScriptValue::retainObject(object);
    object->classKind = kClassSuper;
    object->primitive = thisValue;
    if (home) {
        // Lookups start one prototype above the object the running function was found on.
        if (ScriptObject* above = nextPrototype(engine_, home)) {
            setMember(engine_, object, engine_.names.proto, ScriptValue::retainObject(above), kHidden);
        }
        ScriptValue constructor = getMember(engine_, home, engine_.names.constructorLink, false);
        if (!constructor.isUndefined()) setMember(engine_, object, engine_.names.constructorLink, constructor, kHidden);
    }
    return value;
}

ScriptValue ActionInterpreter::newConstructed(ScriptObject* constructor) {
    ScriptObject* object = newObject(engine_);
    if (!object) return ScriptValue();
    ScriptValue value = ScriptValue::retainObject(object);
    // A prototype member that is not an object leaves the new object with no __proto__ set here.
    ScriptValue proto = getMember(engine_, constructor, engine_.names.prototype, false);
    if (proto.isObject()) setMember(engine_, object, engine_.names.proto, proto, kHidden);
    setMember(engine_, object, engine_.names.constructorLink, ScriptValue::retainObject(constructor),
              kHidden | kPropertyVersion6);
    return value;
}

// Past the recursion limit the engine is aborted and the native is not called, so the call's
// result stays as it was made.
void ActionInterpreter::runNative(ScriptObject* function, NativeCall& call) {
    if (depth_ >= limits.maxRecursion || nesting_ >= limits.maxRecursion) {
        engine_.abort = true;
        return;
    }
    call.method = function->nativeData;
    // The pin holds the function for as long as its native runs.
    ObjectPin pin = ObjectPin::retain(function);
    function->nativeFunction(call);
}

ScriptValue ActionInterpreter::callNative(ScriptObject* function, const ScriptValue& thisValue, const ScriptValue* args,
                                          uint32_t argCount, bool constructing) {
    NativeCall call(engine_, thisValue);
    call.argCount = argCount;
    call.args = args;
    call.constructing = constructing;
    runNative(function, call);
    return std::move(call.result);
}

// Argument i is the i-th value from the top. For argCount 2 the top value is args[0] and the one
// below it is args[1]. When constructing, a result that is neither an object nor a clip is
// replaced by the constructed value.
void ActionInterpreter::callNativeOnStack(ScriptObject* function, const ScriptValue& thisValue, uint32_t argCount,
                                          const ScriptValue* constructed) {
    // The arguments leave the stack first: script the native calls pushes above them and
    // may move the stack's storage. A few stay in place here, made only as many as there are.
    struct InlineArguments {
        // Raw storage, so no ScriptValue is built for unused slots. count says how many the
        // destructor must destroy.
        alignas(ScriptValue) unsigned char bytes[sizeof(ScriptValue) * kInlineArguments];
        uint32_t count = 0;
        ScriptValue* values() { return std::launder(reinterpret_cast<ScriptValue*>(bytes)); }
        ~InlineArguments() {
            for (uint32_t i = 0; i < count; ++i) values()[i].~ScriptValue();
        }
    } few;
    std::vector<ScriptValue> many;
    NativeCall call(engine_, thisValue);
    call.argCount = argCount;
    call.constructing = constructed != nullptr;
    if (argCount <= kInlineArguments) {
        // count grows only after each value is placed, so the destructor never touches a slot that
        // was not built.
        for (; few.count < argCount; ++few.count) new (few.values() + few.count) ScriptValue(std::move(stack_.fromTop(few.count)));
        call.args = few.values();
    } else {
        many.reserve(argCount);
        for (uint32_t i = 0; i < argCount; ++i) many.push_back(std::move(stack_.fromTop(i)));
        call.args = many.data();
    }
    // The moved-out slots are removed before the native runs, so its pushes start at the caller's
    // level.
    stack_.cutTo(stack_.size() - argCount);
    runNative(function, call);
    if (constructed && !call.result.isObject() && !call.result.isClip()) call.result = *constructed;
    stack_.push(std::move(call.result));
}

// Each failure returns null and gives back any registers already taken. On success the new context
// is pushed, its stack base is the current stack size, and its scope ends in an activation entry.
ActionContext* ActionInterpreter::openCall(ScriptObject* function, FunctionBody* body, bool constructing,
                                           const ScriptValue& constructed, bool boundary) {
    if (depth_ >= limits.maxRecursion || nesting_ >= limits.maxRecursion) {
        engine_.abort = true;
        return nullptr;
    }
    FunctionTemplate* t = body->function;
    // Without its code, or without the registers it was decoded for, the function cannot run.
    CompiledCode* code = t->code ? t->code.get() : templateCode(engine_, t);
    if (!code) return nullptr;
    ScriptValue* registers = nullptr;
    // Only form-2 functions with registers get their own block. Form-1 functions share the global
    // registers.
    if (t->form2 && t->registerCount) {
        registers = registerStack_.take(t->registerCount);
        if (!registers) return nullptr;
    }
    ActionContext* caller = top_;
    ActionContext* context = newContext();
    if (!context) {
        registerStack_.give(registers, t->registerCount);
        return nullptr;
    }
    context->code = code;  // kept alive by the template of the running function
    context->resumeAt = code->insns.data();
    // The security domain is inherited from the calling context; it is null when there is none.
    context->domain = caller ? caller->domain : nullptr;
    context->codeVersion = t->version;
    context->legacyNumericMode = false;
    context->isCurrentMovieV7 = t->version >= 7;
    context->isFunctionCall = true;
    context->boundary = boundary;
    context->constructing = constructing;
    if (constructing) context->constructed = constructed;
    context->function = function;
    retainInternal(function);
    context->pool = body->pool;
    // Version 6+ functions resolve through the clip and scope they were defined in. Older ones get
    // global, then the calling clip (when it is not undefined), as explicit scope entries.
    if (t->version >= 6) {
        context->target = &body->definingTarget;
        context->homeTarget = &body->definingTarget;
        context->captured = static_cast<FunctionScope*>(function->definitionScope);
    } else {
        // Older functions look names up from the calling clip at call time.
        const ScriptValue* calling = caller ? caller->target : &body->definingTarget;
        context->target = calling;
        context->homeTarget = calling;
        context->scope[context->scopeCount++].object = ScriptValue::retainObject(engine_.core.global);
        if (!calling->isUndefined()) context->scope[context->scopeCount++].object = *calling;
    }
    // The activation entry is appended after any entries above it.
    context->scope[context->scopeCount++].kind = kScopeActivation;
    if (t->form2) {
        context->registers = registers;
        context->registerCount = registers ? t->registerCount : 0;
        context->ownsRegisters = registers != nullptr;
    } else {
        context->registers = globalRegisters_;
        context->registerCount = kGlobalRegisterCount;
    }
    context->stackBase = stack_.size();
    pushContext(context);
    return context;
}

// Register 0 is never preloaded. Each requested value takes the next number, in the order this,
// arguments, super, root, parent, global. A number is used up even when it lies past the register
// count, so with flags this|global and 3 registers, `this` goes to 1 and global to 2. With 2
// registers, global is dropped.
void ActionInterpreter::preloadRegisters(ActionContext* context, uint16_t flags, const ScriptValue& thisValue,
                                         const ScriptValue* argumentsValue, const ScriptValue* superValue) {
    ScriptValue* registers = context->registers;
    const uint32_t count = context->registerCount;
    uint32_t next = 1;
    auto preload = [&](const ScriptValue& value) {
        if (next < count) registers[next] = value;
        ++next;
    };
    if (flags & kFunctionPreloadThis) preload(thisValue);
    // A missing arguments or super value does not use up a register number.
    if ((flags & kFunctionPreloadArguments) && argumentsValue) preload(*argumentsValue);
    if ((flags & kFunctionPreloadSuper) && superValue) preload(*superValue);
    if (flags & (kFunctionPreloadRoot | kFunctionPreloadParent)) {
        ScriptObject* clip = targetObject(context);
        if (flags & kFunctionPreloadRoot) {
            // Root and parent are undefined when there is no targets bridge or no clip.
            ScriptObject* root = bridges.targets && clip ? bridges.targets->rootOf(engine_, clip) : nullptr;
            preload(root ? objectValue(engine_, root) : ScriptValue());
        }
        if (flags & kFunctionPreloadParent) {
            ScriptObject* parent = bridges.targets && clip ? bridges.targets->parentOf(engine_, clip) : nullptr;
            preload(parent ? objectValue(engine_, parent) : ScriptValue());
        }
    }
    if (flags & kFunctionPreloadGlobal) preload(ScriptValue::retainObject(engine_.core.global));
}

// Runs a call without an arguments object, super or `this` local. The arguments are moved from the
// stack into registers. On every failure the arguments are cut from the stack before null is
// returned.
ActionContext* ActionInterpreter::enterLightCall(ScriptObject* function, FunctionBody* body, uint32_t argCount,
                                                 const ScriptValue& thisValue) {
    // The arguments are the top argCount values; the new context's stack starts below them.
    const uint32_t base = stack_.size() - argCount;
    const FunctionTemplate* t = body->function;
    if (t->version < 6 || (t->flags & (kFunctionPreloadRoot | kFunctionPreloadParent))) {
        // Older functions and clip registers take the general set-up.
        ActionContext* context = openCall(function, body, false, ScriptValue(), false);
        if (!context) {
            stack_.cutTo(base);
            return nullptr;
        }
        // The function's stack starts where its arguments were, and the floor keeps it from
        // popping below that.
        context->stackBase = base;
        preloadRegisters(context, t->flags, thisValue, nullptr, nullptr);
        ScriptValue* registers = context->registers;
        const uint32_t count = context->registerCount;
        // Parameter i takes the i-th value from the top. Extra arguments are dropped, and
        // parameters without an argument keep whatever their register held.
        for (uint32_t i = 0; i < t->parameters.size() && i < argCount; ++i) {
            uint8_t reg = t->parameters[i].reg;
            if (reg < count) registers[reg] = std::move(stack_.fromTop(i));
        }
        stack_.cutTo(base);
        stack_.setFloor(base);
        return context;
    }
    // The fast path skips openCall, so it repeats openCall's recursion check.
    if (depth_ >= limits.maxRecursion || nesting_ >= limits.maxRecursion) {
        engine_.abort = true;
        stack_.cutTo(base);
        return nullptr;
    }
    CompiledCode* code = t->code ? t->code.get() : templateCode(engine_, body->function);
    ScriptValue* registers = code && t->registerCount ? registerStack_.take(t->registerCount) : nullptr;
    const uint32_t count = registers ? t->registerCount : 0;
    // Out of memory: no code, or not the registers it was decoded for.
    if (!code || count < t->registerCount) {
        stack_.cutTo(base);
        return nullptr;
    }
    if (count) {
        uint32_t next = 1;
        // Only `this` and global are preloaded here; root and parent were sent to openCall above.
        if (t->flags & kFunctionPreloadThis) {
            if (next < count) registers[next] = thisValue;
            ++next;
        }
        if ((t->flags & kFunctionPreloadGlobal) && next < count) registers[next] = ScriptValue::retainObject(engine_.core.global);
        const uint32_t parameters = static_cast<uint32_t>(t->parameters.size());
        for (uint32_t i = 0; i < parameters && i < argCount; ++i) {
            uint8_t reg = t->parameters[i].reg;
            // The swap leaves undefined in the stack slot, which the cut below drops.
            if (reg < count) registers[reg].swap(stack_.fromTop(i));  // the register was undefined
        }
    }
    stack_.cutTo(base);

    ActionContext* caller = top_;
    ActionContext* context = newContext();
    // The arguments are already off the stack, so a failure here loses them along with the call.
    if (!context) {
        registerStack_.give(registers, count);
        return nullptr;
    }
    context->code = code;
    context->resumeAt = code->insns.data();
    context->domain = caller ? caller->domain : nullptr;
    context->codeVersion = t->version;
    context->isCurrentMovieV7 = t->version >= 7;
    context->isFunctionCall = true;
    context->light = true;
    // The count is raised directly instead of through retainInternal.
    ++function->internalRefs;  // released with the context
    context->function = function;
    context->pool = body->pool;
    context->target = &body->definingTarget;
    context->homeTarget = &body->definingTarget;
    context->captured = static_cast<FunctionScope*>(function->definitionScope);
    // The scope holds only the activation entry; names beyond it go through the captured scope.
    context->scope[0].kind = kScopeActivation;
    context->scopeCount = 1;
    context->registers = registers;
    context->registerCount = count;
    context->ownsRegisters = registers != nullptr;
    context->stackBase = base;
    pushContext(context);
    return context;
}

// Takes its arguments as a vector and returns the pushed context, or null when the function has no
// body from defineFunction or openCall fails.
ActionContext* ActionInterpreter::enterFunction(ScriptObject* function, const ScriptValue& thisValue,
                                                std::vector<ScriptValue>& args, ScriptObject* receiver,
                                                NameAtom* foundAs, bool constructing, const ScriptValue& constructed,
                                                bool boundary) {
    FunctionBody* body = bodyOf(function);
    if (!body) return nullptr;
    ActionContext* context = openCall(function, body, constructing, constructed, boundary);
    if (!context) return nullptr;
    const FunctionTemplate* t = body->function;
    const uint16_t flags = t->form2 ? t->flags : 0;
    // Walks receiver's prototype chain, at most kPrototypeWalkLimit steps, for the first object
    // with an own slot named foundAs that is visible to the function's version. Failing that, a
    // constructor uses the prototype of the constructed object, and any other call uses `this`.
    auto home = [&]() -> ScriptObject* {
        // The object the running function was found on.
        if (receiver && foundAs) {
            ScriptObject* object = receiver;
            for (int step = 0; object && step < kPrototypeWalkLimit; ++step) {
                PropertySlot* slot = findOwnSlot(engine_, object, foundAs);
                if (slot && visibleToVersion(slot->flags, t->version)) return object;
                object = nextPrototype(engine_, object);
            }
        }
        if (constructing) {
            ScriptObject* made = referencedObject(engine_, constructed);
            return made ? nextPrototype(engine_, made) : nullptr;
        }
        return referencedObject(engine_, thisValue);
    };
    // Form-1 functions always get an arguments object. Form-2 ones get it when it is preloaded or
    // not suppressed, so suppress-arguments alone means none is made. Super also needs version 6
    // or later.
    const bool wantArguments = !t->form2 || (flags & kFunctionPreloadArguments) || !(flags & kFunctionSuppressArguments);
    const bool wantSuper = t->version >= 6 &&
                           (!t->form2 || (flags & kFunctionPreloadSuper) || !(flags & kFunctionSuppressSuper));
    ScriptValue argumentsValue = wantArguments ? makeArguments(args, function) : ScriptValue();
    ScriptValue superValue = wantSuper ? makeSuper(home(), thisValue) : ScriptValue();
    if (t->form2) preloadRegisters(context, flags, thisValue, &argumentsValue, &superValue);
    ScriptValue* registers = context->registers;
    const uint32_t registerCount = context->registerCount;
    for (size_t i = 0; i < t->parameters.size(); ++i) {
        const ParameterInfo& parameter = t->parameters[i];
        // A form-2 parameter in register 0 is stored by name. A register past the count, or a
        // missing argument, leaves the register untouched, while a named parameter without an
        // argument is set to undefined.
        if (t->form2 && parameter.reg) {
            if (i < args.size() && parameter.reg < registerCount) registers[parameter.reg] = args[i];
        } else {
            setLocal(context, parameter.name, i < args.size() ? args[i] : ScriptValue());
        }
    }
    // Form-1 functions have flags 0 here, so they always get `this`, `arguments` and, from version
    // 6, `super` as locals.
    if (!(flags & (kFunctionPreloadThis | kFunctionSuppressThis))) setLocal(context, engine_.names.thisName, thisValue);
    if (!(flags & (kFunctionPreloadArguments | kFunctionSuppressArguments))) {
        setLocal(context, engine_.names.arguments, argumentsValue);
    }
    if (t->version >= 6 && !(flags & (kFunctionPreloadSuper | kFunctionSuppressSuper))) {
        setLocal(context, engine_.names.superName, superValue);
    }
    return context;
}

}  // namespace vexa
