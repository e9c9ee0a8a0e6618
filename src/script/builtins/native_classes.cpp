/*
 * A flat table in the engine, filled in registration order up to kMaxNativeClasses, is searched
 * linearly. Registration replaces an entry with the same number, so each number appears once.
 */
#include "script/builtins/native_classes.h"

namespace vexa {

bool registerNativeClass(ScriptEngine& engine, int32_t number, NativeFunction dispatch) {
    for (int i = 0; i < engine.nativeClassCount; ++i) {
        if (engine.nativeClasses[i].number == number) {
            engine.nativeClasses[i].dispatch = dispatch;
            return true;
        }
    }
    // A replacement still succeeds when the table is full; only a new number is refused.
    if (engine.nativeClassCount >= kMaxNativeClasses) return false;
    engine.nativeClasses[engine.nativeClassCount++] = NativeClass{number, dispatch};
    return true;
}

NativeFunction findNativeClass(const ScriptEngine& engine, int32_t number) {
    for (int i = 0; i < engine.nativeClassCount; ++i) {
        if (engine.nativeClasses[i].number == number) return engine.nativeClasses[i].dispatch;
    }
    return nullptr;
}

}  // namespace vexa
