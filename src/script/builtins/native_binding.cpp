/*
 * Native function objects store a dispatcher pointer and a method number. newNativeFunction looks
 * up the dispatcher by class number and hands it to newEngineFunction, and newNativeConstructor
 * adds a fresh prototype through linkPrototype. The script-visible binders are method 0 of classes
 * 1 and 4, put in the table by registerBindingClasses. Kelnative and Kelconstructor share
 * bindByNumber.
 */
#include "script/builtins/native_binding.h"

#include <string>
#include <string_view>

#include "script/builtins/native_classes.h"
#include "script/builtins/native_helpers.h"
#include "script/native_call.h"
#include "script/objects/object_members.h"
#include "script/objects/script_object.h"
#include "script/script_engine.h"
#include "script/values/conversions.h"
#include "script/values/number_text.h"

namespace vexa {
namespace {

// Numbers under which registerBindingClasses puts the two binders into the native class table.
constexpr int32_t kSetPropFlagsClass = 1;
constexpr int32_t kSetNativeClass = 4;
// Flags of both ends of the constructor/prototype link, so neither shows in enumeration nor can be
// deleted.
constexpr uint32_t kHiddenProtected = kPropertyNotEnumerated | kPropertyProtected;

void setProto(ScriptEngine& engine, ScriptObject* object, ScriptObject* proto) {
    // A null proto leaves the object without a __proto__ member.
    if (proto) setMember(engine, object, engine.names.proto, ScriptValue::retainObject(proto), kPropertyNotEnumerated);
}

// KelSetPropFlags (object, names, set, clear): names null for every property or a
// comma-separated list; clear defaults to 0.
void kelSetPropFlags(NativeCall& call) {
    if (call.argCount < 3) return;
    ScriptObject* object = referencedObject(call.engine, call.arg(0));
    if (!object) return;
    // The flag words go through toInt32 and are then read as unsigned bits, so -1 sets every bit.
    uint32_t set = static_cast<uint32_t>(integerArgument(call, 2));
    uint32_t clear = call.argCount > 3 ? static_cast<uint32_t>(integerArgument(call, 3)) : 0;
    setPropertyFlags(call.engine, object, call.arg(1), set, clear);
}

// KelSetNative (object, class, names, first): each name of the comma-separated list gets
// the native function (class, first + its position); a leading 6 or 7 is dropped and makes
// the name visible only to code of that version and up.
void kelSetNative(NativeCall& call) {
    if (call.argCount < 3) return;
    ScriptEngine& engine = call.engine;
    ScriptObject* object = referencedObject(engine, call.arg(0));
    if (!object) return;
    int32_t classNumber = integerArgument(call, 1);
    std::string names = convertToString(engine, call.arg(2));
    // The method number advances once per list entry, empty entries included: "a,,6b" with first
    // 10 binds a to 10 and b to 12, with b marked version 6.
    uint32_t method = call.argCount > 3 ? static_cast<uint32_t>(integerArgument(call, 3)) : 0;
    size_t start = 0;
    for (;; ++method) {
        size_t comma = names.find(',', start);
        // For the last entry comma is npos, and npos as the count takes the rest of the string.
        std::string_view name = std::string_view(names).substr(start, comma == std::string::npos ? comma : comma - start);
        uint32_t flags = 0;
        // Only one leading digit is dropped, so "6" alone leaves an empty name that is skipped.
        if (!name.empty() && (name[0] == '6' || name[0] == '7')) {
            flags = name[0] == '6' ? kPropertyVersion6 : kPropertyVersion7;
            name.remove_prefix(1);
        }
        if (!name.empty()) {
            ScriptObject* function = newNativeFunction(engine, classNumber, method);
            // An unregistered class still sets the member, to undefined.
            ScriptValue value = function ? ScriptValue::retainObject(function) : ScriptValue();
            AtomRef atom = AtomRef::adopt(internText(engine.atoms, name));
            // A failed intern (memory) skips only this name; the loop goes on.
            if (atom.get()) setMember(engine, object, atom, value, flags);
        }
        // A trailing comma yields an empty final entry, which binds nothing.
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
}

// Any other method number of these classes does nothing.
void setPropFlagsClass(NativeCall& call) {
    if (call.method == 0) kelSetPropFlags(call);
}

void setNativeClass(NativeCall& call) {
    if (call.method == 0) kelSetNative(call);
}

// Kelnative and Kelconstructor: the function made by make, or undefined.
void bindByNumber(NativeCall& call, ScriptObject* (*make)(ScriptEngine&, int32_t, uint32_t)) {
    if (call.argCount != 2) return;
    ScriptObject* function = make(call.engine, integerArgument(call, 0), static_cast<uint32_t>(integerArgument(call, 1)));
    // When the class is unknown the result stays undefined.
    if (function) call.result = ScriptValue::retainObject(function);
}

}  // namespace

ScriptObject* newEngineFunction(ScriptEngine& engine, void (*body)(NativeCall& call), uint32_t method) {
    ScriptObject* function = newFunctionObject(engine);
    if (!function) return nullptr;
    function->nativeFunction = body;
    // The method number rides in nativeData; the dispatcher reads it back as call.method.
    function->nativeData = method;
    setProto(engine, function, engine.core.functionPrototype);
    return function;
}

ScriptObject* newNativeFunction(ScriptEngine& engine, int32_t classNumber, uint32_t method) {
    // The dispatcher pointer is copied into the object, so re-registering the class later leaves
    // functions already made unchanged.
    NativeFunction dispatch = findNativeClass(engine, classNumber);
    return dispatch ? newEngineFunction(engine, dispatch, method) : nullptr;
}

ScriptObject* newNativeConstructor(ScriptEngine& engine, int32_t classNumber, uint32_t method) {
    ScriptObject* constructor = newNativeFunction(engine, classNumber, method);
    if (!constructor) return nullptr;
    // If the prototype cannot be made, the constructor is still returned, without one.
    if (ScriptObject* prototype = newObject(engine)) {
        setProto(engine, prototype, engine.core.objectPrototype);
        linkPrototype(engine, constructor, prototype);
        collectIfUnreferenced(prototype);
    }
    return constructor;
}

void linkPrototype(ScriptEngine& engine, ScriptObject* constructor, ScriptObject* prototype) {
    // A null at either end links nothing.
    if (!constructor || !prototype) return;
    setMember(engine, constructor, engine.names.prototype, ScriptValue::retainObject(prototype), kHiddenProtected);
    setMember(engine, prototype, engine.names.constructor, ScriptValue::retainObject(constructor), kHiddenProtected);
}

void kelnative(NativeCall& call) { bindByNumber(call, newNativeFunction); }

void kelconstructor(NativeCall& call) { bindByNumber(call, newNativeConstructor); }

void registerBindingClasses(ScriptEngine& engine) {
    // Return values are ignored: with a full table these classes stay unbound.
    registerNativeClass(engine, kSetPropFlagsClass, setPropFlagsClass);
    registerNativeClass(engine, kSetNativeClass, setNativeClass);
}

}  // namespace vexa
