/*
 * Puts the globals that exist before the library onto the engine's global object: Kelnative,
 * Kelconstructor, the Object and Function constructors, NaN and Infinity. Each one is set through
 * setMember. A null name is skipped, and a function that could not be created is stored as
 * undefined, so the remaining globals are still defined.
 */
#include "script/builtins/core_globals.h"

#include <limits>

#include "script/builtins/native_binding.h"
#include "script/objects/object_members.h"
#include "script/objects/script_object.h"
#include "script/script_engine.h"

namespace vexa {
namespace {

// These must match the class and method numbers that objectNatives dispatches on, because the
// constructors are native functions bound to them.
constexpr int32_t kObjectClass = 101;
constexpr uint32_t kObjectConstructor = 9;

void defineGlobal(ScriptEngine& engine, NameAtom* name, const ScriptValue& value, uint32_t flags = 0) {
    if (name) setMember(engine, engine.core.global, name, value, flags);
}

void defineGlobal(ScriptEngine& engine, const char* name, const ScriptValue& value) {
    defineGlobal(engine, AtomRef::adopt(internText(engine.atoms, name)), value);
}

ScriptValue functionValue(ScriptObject* function) {
    return function ? ScriptValue::retainObject(function) : ScriptValue();
}

// Object and Function are both the Object constructor, each with its own prototype.
void defineCoreConstructor(ScriptEngine& engine, NameAtom* name, ScriptObject* prototype, uint32_t flags) {
    // Each call creates a separate function object, so Object and Function share the dispatcher
    // but each links to its own prototype.
    ScriptObject* constructor = newNativeFunction(engine, kObjectClass, kObjectConstructor);
    if (!constructor) return;
    ScriptValue value = ScriptValue::retainObject(constructor);
    linkPrototype(engine, constructor, prototype);
    defineGlobal(engine, name, value, flags);
}

}  // namespace

void defineCoreGlobals(ScriptEngine& engine) {
    // With no global object there is nothing to define the globals on.
    if (!engine.core.global) return;
    defineGlobal(engine, "Kelnative", functionValue(newEngineFunction(engine, kelnative, 0)));
    defineGlobal(engine, "Kelconstructor", functionValue(newEngineFunction(engine, kelconstructor, 0)));
    defineCoreConstructor(engine, engine.names.Object, engine.core.objectPrototype, 0);
    defineCoreConstructor(engine, engine.names.Function, engine.core.functionPrototype, kPropertyVersion6);
    defineGlobal(engine, "NaN", ScriptValue::number(std::numeric_limits<double>::quiet_NaN()));
    defineGlobal(engine, "Infinity", ScriptValue::number(std::numeric_limits<double>::infinity()));
}

void hideGlobals(ScriptEngine& engine) {
    if (engine.core.global) setPropertyFlags(engine, engine.core.global, ScriptValue::null(), kPropertyNotEnumerated, 0);
}

}  // namespace vexa
