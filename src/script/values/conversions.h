// Conversions between script values, with the rules of the running code's version.
// None changes its argument except toAtom, which fills the value's name cache.
#pragma once

#include <string>

#include "script/values/script_value.h"

namespace vexa {

struct ScriptEngine;

enum PrimitiveHint { kHintDefault = 0, kHintNumber = 1, kHintString = 2 };

// nanDefault: failures give NaN even in legacy numeric mode.
double toNumber(ScriptEngine& engine, const ScriptValue& value, bool nanDefault = false);
bool toBoolean(ScriptEngine& engine, const ScriptValue& value);
// The narrow text of a value, owned by the caller.
std::string convertToString(ScriptEngine& engine, const ScriptValue& value);
// An object calls its valueOf or toString method; ok is false when the result is an object.
ScriptValue toPrimitive(ScriptEngine& engine, const ScriptValue& value, int hint, bool& ok);
// The interned name of a value, kept in its name cache (borrowed from it). Null only when
// memory runs out.
NameAtom* toAtom(ScriptEngine& engine, ScriptValue& value);
// "number", "boolean", "string", "object", "function", "movieclip", "null" or "undefined".
const char* typeOf(ScriptEngine& engine, const ScriptValue& value);

// The object a value refers to: an object, or the clip a movie-clip value resolves to.
ScriptObject* referencedObject(ScriptEngine& engine, const ScriptValue& value);
// The dot-form target path a movie-clip value prints as; empty when the clip is gone.
std::string clipValuePath(ScriptEngine& engine, const ClipHandle* handle);

}  // namespace vexa
