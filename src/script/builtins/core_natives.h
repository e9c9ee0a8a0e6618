// Registers the native classes of the core library in the engine's class table, before
// the library binds their methods to names.
#pragma once

namespace vexa {

struct ScriptEngine;

void registerCoreNatives(ScriptEngine& engine);

}  // namespace vexa
