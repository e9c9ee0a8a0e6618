// The native classes of the engine, by number: Kelnative and Kelconstructor bind a
// script name to a class's dispatcher and a method number. The script layer registers
// its classes at start-up and the player adds its own; a number that no class has
// binds nothing.
#pragma once

#include <cstdint>

#include "script/script_engine.h"

namespace vexa {

// Adds or replaces the class; false when the table is full.
bool registerNativeClass(ScriptEngine& engine, int32_t number, NativeFunction dispatch);
// The dispatcher of the class, or null.
NativeFunction findNativeClass(const ScriptEngine& engine, int32_t number);

}  // namespace vexa
