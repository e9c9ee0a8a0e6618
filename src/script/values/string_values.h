// String values made by the running code: legacy (code-page units) while code of a
// movie of version 5 or lower runs, UTF-16 otherwise.
#pragma once

#include <string_view>

#include "script/values/script_value.h"

namespace vexa {

struct ScriptEngine;

// A string value from narrow text (cut at a zero byte). Out of memory gives the empty string.
ScriptValue makeString(ScriptEngine& engine, std::string_view narrow);
// A string value with the text of a name.
ScriptValue makeStringFromAtom(ScriptEngine& engine, NameAtom* atom);

// The value as a string value (convertToString made into a string). A string whose
// units read the same under the running code is shared, not copied.
ScriptValue toStringValue(ScriptEngine& engine, const ScriptValue& value);

// The string of a followed by the string of b.
ScriptValue concatenate(ScriptEngine& engine, const ScriptValue& a, const ScriptValue& b);

}  // namespace vexa
