// The globals that exist before the built-in library runs: Kelnative and Kelconstructor,
// Object and Function with the engine's prototypes, NaN and Infinity. They are all an
// engine has when the library cannot be loaded.
#pragma once

namespace vexa {

struct ScriptEngine;

void defineCoreGlobals(ScriptEngine& engine);
// Every own property of the global object stops being enumerated: the last step of
// building the library, so that scripts enumerating the global object see only their own.
void hideGlobals(ScriptEngine& engine);

}  // namespace vexa
