#include "script/builtins/core_natives.h"

namespace vexa {

void registerCoreNatives(ScriptEngine& engine) {
    // Later: classes 100 (global functions), 101 (Object, Function), 106 (Number),
    // 107 (Boolean) and 200 (Math) register here.
}

}  // namespace vexa
