// Binding script names to native code by number. A native function object carries a
// class's dispatcher and a method number: Kelnative and Kelconstructor make them (the
// built-in library, and movies that call them directly); KelSetNative (class 4) binds a
// list of names at once and KelSetPropFlags (class 1) sets property flags.
#pragma once

#include <cstdint>

namespace vexa {

struct ScriptEngine;
struct ScriptObject;
struct NativeCall;

// A native function of the class: the class's dispatcher, the method number and
// __proto__ Function.prototype. Null when the class is not in the table (or memory runs out).
ScriptObject* newNativeFunction(ScriptEngine& engine, int32_t classNumber, uint32_t method);
// The same with a new prototype object (__proto__ Object.prototype) linked to it.
ScriptObject* newNativeConstructor(ScriptEngine& engine, int32_t classNumber, uint32_t method);
// constructor.prototype and prototype.constructor, both not enumerated and not deletable.
void linkPrototype(ScriptEngine& engine, ScriptObject* constructor, ScriptObject* prototype);
// A function object of the engine's own, with __proto__ Function.prototype.
ScriptObject* newEngineFunction(ScriptEngine& engine, void (*body)(NativeCall& call), uint32_t method);

// Kelnative (class number, method number) and Kelconstructor (the same): exactly two
// arguments, else undefined.
void kelnative(NativeCall& call);
void kelconstructor(NativeCall& call);

// Puts classes 1 (KelSetPropFlags) and 4 (KelSetNative) into the native class table.
void registerBindingClasses(ScriptEngine& engine);

}  // namespace vexa
