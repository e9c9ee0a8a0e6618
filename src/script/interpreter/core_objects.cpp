/*
 * Builds the engine's core prototype graph and makers for plain objects, arrays, functions and
 * primitive wrappers, each linked to its prototype through a hidden __proto__ member.
 * makeCoreObjects has to run before the makers, because they read prototypes from engine.core and
 * setProto skips a null prototype. wrapperPrototype finds the prototype of the global Number,
 * Boolean or String by full member lookups. It caches the two slots it passed through in
 * engine.wrapperPrototypes, and the cache holds while layoutEpoch, code version and the V7 flag
 * match and only one domain exists. toObject and objectValue convert between values and objects.
 */
#include "script/interpreter/core_objects.h"

#include "script/objects/object_members.h"
#include "script/objects/property_table.h"
#include "script/objects/script_object.h"
#include "script/script_engine.h"
#include "script/values/clip_handle.h"
#include "script/values/conversions.h"

namespace vexa {
namespace {

// Used for __proto__, which stays out of enumeration but can still be assigned.
constexpr uint32_t kHidden = kPropertyNotEnumerated;
// Used for length, prototype and constructor.
constexpr uint32_t kHiddenProtected = kPropertyNotEnumerated | kPropertyProtected;

ScriptObject* permanentObject(ScriptEngine& engine) {
    ScriptObject* object = newObject(engine);
    if (object) object->permanent = true;
    return object;
}

void setProto(ScriptEngine& engine, ScriptObject* object, ScriptObject* proto) {
    // Does nothing when either object is null, so a wrapper with no prototype found gets no
    // __proto__ at all.
    if (object && proto) setMember(engine, object, engine.names.proto, ScriptValue::retainObject(proto), kHidden);
}

// A plain, visible own slot of that name holding an object; null otherwise.
PropertySlot* plainObjectSlot(ScriptEngine& engine, ScriptObject* object, NameAtom* name) {
    PropertySlot* slot = findOwnSlot(engine, object, name);
    if (!slot || slot->accessor || !slot->value.isObject() || !visibleToVersion(slot->flags, engine.running.codeVersion)) {
        return nullptr;
    }
    return slot;
}

// The prototype of a global constructor, for wrappers of primitives. When both steps meet
// plain own slots, where they are is kept for the next time.
ScriptObject* globalPrototype(ScriptEngine& engine, const char* constructorName, WrapperPrototypeCache& cache) {
    const RunningCode& running = engine.running;
    // The cache is used only if the layout, code version and V7 flag are the same as when it was
    // filled.
    if (cache.epoch == engine.layoutEpoch && cache.version == running.codeVersion &&
        cache.exact == running.isCurrentMovieV7 && !engine.severalDomains) {
        const ScriptValue& constructor = cache.constructorSlot->value;
        const ScriptValue& proto = cache.prototypeSlot->value;
        // The slot may now hold a different object, so it is checked against the cached
        // constructor before the cached prototype is trusted.
        if (constructor.isObject() && constructor.asObject() == cache.constructor && proto.isObject()) {
            return proto.asObject();
        }
    }
    // Only the success path below writes a new entry after this reset.
    cache.epoch = 0;
    AtomRef name = AtomRef::adopt(internText(engine.atoms, constructorName));
    ScriptObject* constructor = referencedObject(engine, getMember(engine, engine.core.global, name, false));
    if (!constructor) return nullptr;
    ScriptValue proto = getMember(engine, constructor, engine.names.prototype, false);
    if (!proto.isObject()) return nullptr;
    // Slots are cached only when both are plain own slots. A constructor that is inherited or
    // behind an accessor is looked up in full every time.
    PropertySlot* constructorSlot = plainObjectSlot(engine, engine.core.global, name);
    PropertySlot* prototypeSlot = constructorSlot ? plainObjectSlot(engine, constructor, engine.names.prototype) : nullptr;
    // Both slots must hold the very objects the member lookups returned.
    if (prototypeSlot && !engine.severalDomains && constructorSlot->value.asObject() == constructor &&
        prototypeSlot->value.asObject() == proto.asObject()) {
        cache = WrapperPrototypeCache{engine.layoutEpoch, running.codeVersion, running.isCurrentMovieV7,
                                      constructorSlot,    constructor,         prototypeSlot};
    }
    return proto.asObject();
}

}  // namespace

ScriptObject* wrapperPrototype(ScriptEngine& engine, ValueKind kind) {
    switch (kind) {
        // Each kind has its own fixed cache index.
        case ValueKind::Number: return globalPrototype(engine, "Number", engine.wrapperPrototypes[0]);
        case ValueKind::Boolean: return globalPrototype(engine, "Boolean", engine.wrapperPrototypes[1]);
        case ValueKind::String: return globalPrototype(engine, "String", engine.wrapperPrototypes[2]);
        default: return nullptr;
    }
}

void makeCoreObjects(ScriptEngine& engine) {
    CoreObjects& core = engine.core;
    // Object.prototype is made first so the other core objects can point to it. It gets no
    // __proto__ itself.
    core.objectPrototype = permanentObject(engine);
    core.functionPrototype = permanentObject(engine);
    core.arrayPrototype = permanentObject(engine);
    core.global = permanentObject(engine);
    setProto(engine, core.functionPrototype, core.objectPrototype);
    setProto(engine, core.arrayPrototype, core.objectPrototype);
    setProto(engine, core.global, core.objectPrototype);
}

ScriptObject* newPlainObject(ScriptEngine& engine) {
    ScriptObject* object = newObject(engine);
    setProto(engine, object, engine.core.objectPrototype);
    return object;
}

ScriptObject* newArray(ScriptEngine& engine) {
    ScriptObject* array = newObject(engine);
    if (!array) return nullptr;
    array->classKind = kClassArray;
    setProto(engine, array, engine.core.arrayPrototype);
    setMember(engine, array, engine.names.length, ScriptValue::number(0), kHiddenProtected);
    return array;
}

void appendElement(ScriptEngine& engine, ScriptObject* array, const ScriptValue& value) {
    // The short form of the same assignment where it applies (the elements then stay dense).
    if (array->cachedLength >= 0 && addArrayElement(engine, array, static_cast<uint32_t>(array->cachedLength), value)) {
        return;
    }
    // Otherwise it is an ordinary member assignment named by the index.
    AtomRef index = AtomRef::adopt(internIndex(engine.atoms, array->cachedLength));
    setMember(engine, array, index, value);
}

ScriptObject* newScriptFunction(ScriptEngine& engine) {
    ScriptObject* function = newFunctionObject(engine);
    if (!function) return nullptr;
    setProto(engine, function, engine.core.functionPrototype);
    // If this allocation fails, the function is returned without a prototype member.
    ScriptObject* prototype = newPlainObject(engine);
    if (prototype) {
        ScriptValue prototypeValue = ScriptValue::retainObject(prototype);
        setMember(engine, function, engine.names.prototype, prototypeValue, kHiddenProtected);
        // This closes the cycle so that function.prototype.constructor is the function itself.
        setMember(engine, prototype, engine.names.constructor, ScriptValue::retainObject(function), kHiddenProtected);
    }
    return function;
}

ScriptObject* toObject(ScriptEngine& engine, const ScriptValue& value) {
    uint32_t classKind = kClassPlain;
    switch (value.kind()) {
        case ValueKind::Object:
        // Clip values resolve through referencedObject too, which gives null when the clip is
        // gone.
        case ValueKind::MovieClip: return referencedObject(engine, value);
        case ValueKind::Number: classKind = kClassNumber; break;
        case ValueKind::Boolean: classKind = kClassBoolean; break;
        case ValueKind::String: classKind = kClassString; break;
        default: return nullptr;
    }
    ScriptObject* wrapper = newObject(engine);
    if (!wrapper) return nullptr;
    wrapper->classKind = classKind;
    // The wrapped primitive is kept on the wrapper.
    wrapper->primitive = value;
    setProto(engine, wrapper, wrapperPrototype(engine, value.kind()));
    if (classKind == kClassString) {
        const ScriptString* body = value.stringBody();
        // The string body's length, or 0 when there is no body.
        setMember(engine, wrapper, engine.names.length, ScriptValue::number(body ? body->length : 0), kHiddenProtected);
    }
    return wrapper;
}

ScriptValue objectValue(ScriptEngine& engine, ScriptObject* object) {
    if (!object) return ScriptValue::null();
    if (object->clip) {
        // A clip's object is handed out as a clip value when a handle exists. Otherwise it falls
        // through to a plain object value.
        if (ClipHandle* handle = clipHandleOf(engine, object)) return ScriptValue::retainClip(handle);
    }
    return ScriptValue::retainObject(object);
}

}  // namespace vexa
