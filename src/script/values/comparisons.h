// Equality and ordering of script values.
#pragma once

#include "script/values/script_value.h"

namespace vexa {

struct ScriptEngine;

enum class LooseOrder { False, True, Undefined };

// Strict equality of two values of the same kind (false when the kinds differ).
bool sameKindEquals(ScriptEngine& engine, const ScriptValue& a, const ScriptValue& b);
// Equality with conversions between kinds.
bool looseEquals(ScriptEngine& engine, const ScriptValue& a, const ScriptValue& b);
// a < b with conversions; undefined when a number side is NaN.
LooseOrder looseLess(ScriptEngine& engine, const ScriptValue& a, const ScriptValue& b);

}  // namespace vexa
