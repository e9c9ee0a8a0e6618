// The few built-in objects the opcodes need before the built-in library exists (the
// global object, Object.prototype, Function.prototype and the Array prototype, kept in
// the engine), with makers for plain objects, arrays, functions and wrapped primitives.
// The built-in library extends these.
#pragma once

#include <cstdint>

#include "script/values/script_value.h"

namespace vexa {

struct ScriptEngine;
struct ScriptObject;

// Class kinds the interpreter gives its own objects.
constexpr uint32_t kClassActivation = 0x10001;  // local variables of a running block or call
constexpr uint32_t kClassSuper = 0x10002;       // the `super` of a call; primitive holds `this`

// Makes the engine's core objects (permanent: they end with the engine).
void makeCoreObjects(ScriptEngine& engine);

// A plain object whose __proto__ is Object.prototype.
ScriptObject* newPlainObject(ScriptEngine& engine);
// An empty array (length 0).
ScriptObject* newArray(ScriptEngine& engine);
// Appends a value at the array's length.
void appendElement(ScriptEngine& engine, ScriptObject* array, const ScriptValue& value);
// A function object with its prototype object: __proto__ Function.prototype, and the
// prototype's __proto__ Object.prototype, linked by prototype and constructor.
ScriptObject* newScriptFunction(ScriptEngine& engine);
// The prototype that a new wrapper of a number, boolean or string gets: the prototype of
// the global Number, Boolean or String. Null for other kinds and when there is none.
ScriptObject* wrapperPrototype(ScriptEngine& engine, ValueKind kind);
// The object a value stands for: itself, the clip it refers to, or a new wrapper of a
// number, boolean or string (a string's wrapper has its own length). Null for null and
// undefined (and a clip that is gone).
ScriptObject* toObject(ScriptEngine& engine, const ScriptValue& value);
// A value that refers to an object: a movie-clip value for a clip's object.
ScriptValue objectValue(ScriptEngine& engine, ScriptObject* object);

}  // namespace vexa
