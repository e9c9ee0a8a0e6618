// The native classes of the core library (the global functions, Object and Function,
// Number, Boolean, Math), registered into the engine's class table at start-up.
#pragma once

namespace vexa {

struct ScriptEngine;

void registerCoreNatives(ScriptEngine& engine);

}  // namespace vexa
