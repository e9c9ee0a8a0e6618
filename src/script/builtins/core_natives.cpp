/*
 * Binds each core class number to its dispatcher in the engine's native class table. The String
 * dispatcher is also stored in the engine's own stringNatives field.
 */
#include "script/builtins/core_natives.h"

#include "script/builtins/core_classes.h"
#include "script/builtins/native_classes.h"

namespace vexa {

void registerCoreNatives(ScriptEngine& engine) {
    registerNativeClass(engine, kGlobalFunctionsClass, &globalFunctionNatives);
    registerNativeClass(engine, kObjectClass, &objectNatives);
    registerNativeClass(engine, kDateClass, &dateNatives);
    registerNativeClass(engine, kNumberClass, &numberNatives);
    registerNativeClass(engine, kBooleanClass, &booleanNatives);
    registerNativeClass(engine, kMathClass, &mathNatives);
    registerNativeClass(engine, kStringClass, &stringNatives);
    registerNativeClass(engine, kArrayClass, &arrayNatives);
    engine.stringNatives = &stringNatives;
}

}  // namespace vexa
