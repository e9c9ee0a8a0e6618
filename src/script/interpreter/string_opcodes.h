// The string opcodes, by the running code's version: for code of version 6 or higher a
// character is a UTF-8 sequence and comparisons go by 16-bit units; for older code a
// character is a byte, except that the multibyte opcodes take a lead byte of the system
// code page and its trail byte as one character.
#pragma once

#include "script/values/script_value.h"

namespace vexa {

struct ScriptEngine;

ScriptValue stringLength(ScriptEngine& engine, const ScriptValue& text, bool multibyte);
// The characters of text from a 1-based index, count of them (the rest when the count
// is negative or too large).
ScriptValue stringExtract(ScriptEngine& engine, const ScriptValue& text, const ScriptValue& index,
                          const ScriptValue& count, bool multibyte);
ScriptValue characterCode(ScriptEngine& engine, const ScriptValue& text, bool multibyte);
ScriptValue characterOfCode(ScriptEngine& engine, const ScriptValue& code, bool multibyte);
// Negative, zero or positive as str(a) orders before, with or after str(b).
int compareStringOperands(ScriptEngine& engine, const ScriptValue& a, const ScriptValue& b);

}  // namespace vexa
