// Natives bound to names the way the built-in library binds them, for tests and
// benchmarks that run without the library: a function object per method whose
// nativeFunction is the class's dispatcher and nativeData the method number.
//
//   bindCoreLibrary(engine);   // Object, Function, Date, Number, Boolean, Math, parseInt ...
#pragma once

#include <cstdint>
#include <string_view>

#include "script/script_engine.h"

namespace vexa::test {

// As Kelnative: a function of a registered class and a method number; undefined when no
// class has the number.
ScriptValue nativeFunction(ScriptEngine& engine, int32_t classNumber, uint32_t method);
// As KelSetNative: binds the comma-separated names on the object from method first on; a
// leading 6 or 7 makes the name visible only to code of that version and later.
void setNatives(ScriptEngine& engine, ScriptObject* object, int32_t classNumber, std::string_view names,
                uint32_t first = 0);
// As Kelconstructor, stored as a global: the constructor linked with its prototype (a new
// plain object unless one is given). Gives the prototype.
ScriptObject* globalConstructor(ScriptEngine& engine, std::string_view name, int32_t classNumber, uint32_t method,
                                ScriptObject* prototype = nullptr);
// Registers the core classes and binds the rows of the global functions, Object,
// Function, Date, Number, Boolean, Math, String and Array.
void bindCoreLibrary(ScriptEngine& engine);

}  // namespace vexa::test
