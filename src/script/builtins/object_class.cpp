// Object and Function (class 101): the methods of Object.prototype, registerClass, the
// constructor that Object and Function share, call and apply of Function.prototype, and
// the broadcastMessage of broadcasters.
#include "script/builtins/class_registry.h"
#include "script/builtins/core_classes.h"
#include "script/builtins/native_helpers.h"
#include "script/interpreter/core_objects.h"
#include "script/objects/object_members.h"
#include "script/objects/property_table.h"
#include "script/script_engine.h"
#include "script/values/conversions.h"

namespace vexa {
namespace {

enum ObjectMethod : uint32_t {
    kWatch = 0,
    kUnwatch = 1,
    kAddProperty = 2,
    kValueOf = 3,
    kToString = 4,
    kHasOwnProperty = 5,
    kIsPrototypeOf = 6,
    kIsPropertyEnumerable = 7,
    kRegisterClass = 8,
    kConstructor = 9,
    kCall = 10,
    kApply = 11,
    kBroadcastMessage = 12,
    kObjectMethodCount
};

// What a method needs before it does anything: that many arguments, and an object as `this`.
struct MethodNeeds {
    uint8_t arguments;
    bool self;
};
constexpr MethodNeeds kNeeds[kObjectMethodCount] = {
    {2, true},   // watch
    {1, true},   // unwatch
    {3, true},   // addProperty
    {0, false},  // valueOf
    {0, true},   // toString
    {1, true},   // hasOwnProperty
    {1, true},   // isPrototypeOf
    {1, true},   // isPropertyEnumerable
    {2, false},  // registerClass
    {0, false},  // constructor
    {0, true},   // call
    {0, true},   // apply
    {1, true},   // broadcastMessage
};

// The own slot a name argument names; null when there is none (or the access rule refuses).
PropertySlot* ownSlotNamed(NativeCall& call, ScriptObject* self) {
    AtomRef name = nameArgument(call, 0);
    return name ? findOwnSlot(call.engine, self, name) : nullptr;
}

bool onPrototypeChain(ScriptEngine& engine, ScriptObject* self, ScriptObject* object) {
    ScriptObject* current = nextPrototype(engine, object);
    for (int step = 0; current; ++step) {
        if (step >= kPrototypeWalkLimit) {
            engine.abort = true;
            return false;
        }
        if (current == self) return true;
        current = nextPrototype(engine, current);
    }
    return false;
}

void construct(NativeCall& call) {
    ScriptEngine& engine = call.engine;
    const ScriptValue& first = call.arg(0);
    if (!first.isNull() && !first.isUndefined()) {
        if (ScriptObject* object = toObject(engine, first)) call.result = objectValue(engine, object);
        return;
    }
    // Constructing, the new object made for the call is the result.
    if (!call.constructing) {
        if (ScriptObject* object = newPlainObject(engine)) call.result = ScriptValue::retainObject(object);
    }
}

// call and apply: `this` of the called function is the given object (a primitive is
// wrapped), or the global object when none is given.
void callWithThis(NativeCall& call, ScriptObject* function, const ScriptValue* args, uint32_t argCount) {
    ScriptEngine& engine = call.engine;
    if (!function->isCallable() || !engine.caller) return;
    ScriptObject* self = call.argCount > 0 ? toObject(engine, call.args[0]) : nullptr;
    ScriptValue held = self ? ScriptValue::retainObject(self) : ScriptValue();
    if (!self) self = engine.core.global;
    if (!accessAdmitted(engine, self)) return;
    call.result = engine.caller->callFunction(engine, self, call.thisValue, args, argCount);
}

void apply(NativeCall& call, ScriptObject* function) {
    ScriptEngine& engine = call.engine;
    if (!function->isCallable()) return;  // before the list's getters could run
    PoolVector<ScriptValue> args;
    ScriptObject* list = referencedObject(engine, call.arg(1));
    if (list && !copyList(engine, list, args)) return;
    callWithThis(call, function, args.data(), static_cast<uint32_t>(args.size()));
}

// Calls the method named by the first argument on each listener of this._listeners.
// Version 7 code walks a copy of the list; older code the live list, whose length it
// reads again at each step.
void broadcastMessage(NativeCall& call, ScriptObject* self) {
    ScriptEngine& engine = call.engine;
    const bool walkCopy = engine.running.codeVersion >= 7;
    AtomRef event = nameArgument(call, 0);
    AtomRef listenersName = AtomRef::adopt(internText(engine.atoms, "_listeners"));
    if (!event || !listenersName) return;
    ScriptValue listValue = getMember(engine, self, listenersName, false);
    ScriptObject* list = referencedObject(engine, listValue);
    if (!list) return;
    const ScriptValue* args = call.args + 1;
    const uint32_t argCount = call.argCount - 1;
    bool reached = false;
    auto notify = [&](const ScriptValue& listener) {
        ScriptObject* object = toObject(engine, listener);
        if (!object) return;
        ScriptValue held = ScriptValue::retainObject(object);
        reached = true;
        ScriptValue method = getMember(engine, object, event, true);
        if (method.isObject() && method.asObject()->isCallable() && engine.caller) {
            engine.caller->callFunction(engine, object, method, args, argCount);
        }
    };
    if (walkCopy) {
        PoolVector<ScriptValue> listeners;
        if (!copyList(engine, list, listeners)) return;
        for (const ScriptValue& listener : listeners) {
            if (engine.abort) break;
            notify(listener);
        }
    } else {
        for (uint32_t i = 0; i < listLength(engine, list) && !engine.abort; ++i) notify(listElement(engine, list, i));
    }
    if (reached) call.result = ScriptValue::boolean(true);
}

}  // namespace

void objectNatives(NativeCall& call) {
    if (call.method >= kObjectMethodCount) return;
    const MethodNeeds needs = kNeeds[call.method];
    ScriptEngine& engine = call.engine;
    ScriptObject* self = thisObject(call);
    if (call.argCount < needs.arguments || (needs.self && !self)) return;
    switch (call.method) {
        case kWatch: {
            AtomRef name = nameArgument(call, 0);
            call.result = ScriptValue::boolean(watch(engine, self, name, call.args[1], call.arg(2)));
            break;
        }
        case kUnwatch: {
            AtomRef name = nameArgument(call, 0);
            call.result = ScriptValue::boolean(unwatch(engine, self, name));
            break;
        }
        case kAddProperty: {
            AtomRef name = nameArgument(call, 0);
            call.result = ScriptValue::boolean(addAccessor(engine, self, name, call.args[1], call.args[2]));
            break;
        }
        case kValueOf: call.result = call.thisValue; break;
        case kToString: setStringResult(call, self->isCallable() ? "[type Function]" : "[object Object]"); break;
        case kHasOwnProperty: {
            PropertySlot* slot = ownSlotNamed(call, self);
            call.result = ScriptValue::boolean(slot && visibleToVersion(slot->flags, engine.running.codeVersion) &&
                                               !(slot->flags & kPropertyHiddenFrom6));
            break;
        }
        case kIsPrototypeOf: {
            ScriptObject* object = referencedObject(engine, call.args[0]);
            call.result = ScriptValue::boolean(object && onPrototypeChain(engine, self, object));
            break;
        }
        case kIsPropertyEnumerable: {
            PropertySlot* slot = ownSlotNamed(call, self);
            call.result = ScriptValue::boolean(slot && !(slot->flags & kPropertyNotEnumerated));
            break;
        }
        case kRegisterClass: {
            const ScriptValue& constructor = call.args[1];
            bool admitted = constructor.isNull() || constructor.isUndefined() ||
                            (constructor.isObject() && constructor.asObject()->isCallable());
            AtomRef name = nameArgument(call, 0);
            call.result = ScriptValue::boolean(admitted && registerClass(engine, name, constructor));
            break;
        }
        case kConstructor: construct(call); break;
        case kCall:
            callWithThis(call, self, call.argCount > 1 ? call.args + 1 : nullptr, call.argCount > 1 ? call.argCount - 1 : 0);
            break;
        case kApply: apply(call, self); break;
        case kBroadcastMessage: broadcastMessage(call, self); break;
        default: break;
    }
}

}  // namespace vexa
