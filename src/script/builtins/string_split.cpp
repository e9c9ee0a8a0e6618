/*
 * Splits a string into a new array of pieces. splitString reads the separator and the limit, then
 * picks a path by the running code's version: version 6 and up gives no piece for empty text with
 * an empty separator, the whole string when there is no separator, each unit with an empty
 * separator, and otherwise the pieces between separators. Older code gives the whole string for an
 * empty separator and splits at "," when none is given. Every piece goes through Pieces, whose
 * full() also stops the splitting loops early.
 */
#include "script/builtins/string_split.h"

#include <cstdint>

#include "script/builtins/array_elements.h"
#include "script/builtins/native_helpers.h"
#include "script/builtins/unit_search.h"
#include "script/interpreter/core_objects.h"
#include "script/script_engine.h"
#include "script/values/number_text.h"
#include "script/values/string_values.h"

namespace vexa {
namespace {

// Appends pieces to the result array while it holds fewer than the limit (and than the
// most elements arrays built here hold).
class Pieces {
public:
    // The limit is capped at kMaxBuiltElements, so even UINT32_MAX (no limit given) still bounds
    // the array.
    Pieces(ScriptEngine& engine, ScriptObject* array, uint32_t limit)
        : engine_(engine), array_(array), limit_(limit < kMaxBuiltElements ? limit : kMaxBuiltElements) {}
    bool full() const { return count_ >= limit_; }
    void add(const ScriptValue& piece) {
        if (full()) return;
        appendElement(engine_, array_, piece);
        ++count_;
    }

private:
    ScriptEngine& engine_;
    ScriptObject* array_;
    uint32_t limit_;
    uint32_t count_ = 0;
};

// Every unit on its own; the strings of units below 128 are made once each.
void splitUnits(ScriptEngine& engine, const ScriptValue& text, Pieces& pieces) {
    // Entries start as non-strings; the first unit below 128 of each value makes its piece, and
    // later equal units reuse that same string.
    ScriptValue ascii[128];
    Units units = unitsOf(text);
    for (uint32_t i = 0; i < units.length && !pieces.full(); ++i) {
        const uint16_t u = units.data[i];
        if (u >= 128) {
            pieces.add(unitRange(engine, text, i, i + 1));
            continue;
        }
        if (!ascii[u].isString()) ascii[u] = unitRange(engine, text, i, i + 1);
        pieces.add(ascii[u]);
    }
}

// The pieces between the occurrences of a non-empty separator, left to right.
void splitAt(ScriptEngine& engine, const ScriptValue& text, const ScriptValue& separator, Pieces& pieces) {
    Units units = unitsOf(text);
    Units cut = unitsOf(separator);
    size_t start = 0;
    while (!pieces.full()) {
        // A separator found right at start gives an empty piece: "a,,b" split at "," gives "a"
        // (found 1), "" (start 2, found 2), then "b" (start 3, not found).
        size_t found = findUnits(units.data, units.length, cut.data, cut.length, start);
        if (found == kNotFound) {
            pieces.add(unitRange(engine, text, static_cast<uint32_t>(start), units.length));
            return;
        }
        pieces.add(unitRange(engine, text, static_cast<uint32_t>(start), static_cast<uint32_t>(found)));
        // The separator is never empty on the paths that reach here, so start always moves forward
        // and the loop ends.
        start = found + cut.length;
    }
}

}  // namespace

ScriptValue splitString(NativeCall& call, const ScriptValue& self) {
    ScriptEngine& engine = call.engine;
    ScriptObject* array = newArray(engine);
    if (!array) return ScriptValue();
    ScriptValue result = ScriptValue::retainObject(array);
    const bool version6 = engine.running.codeVersion >= 6;
    // An undefined first argument counts the same as no separator at all.
    const bool noSeparator = call.argCount == 0 || call.args[0].isUndefined();
    ScriptValue separator = noSeparator ? ScriptValue::adoptString(nullptr) : stringArgument(call, 0);
    const bool emptySeparator = !noSeparator && unitsOf(separator).length == 0;
    // A missing or undefined limit, or one that is negative after toInt32, means no limit; a limit
    // of 0 makes Pieces full at once, giving an empty array.
    int32_t limit = call.argCount > 1 && !call.args[1].isUndefined() ? toInt32(numberArgument(call, 1)) : -1;
    Pieces pieces(engine, array, limit < 0 ? UINT32_MAX : static_cast<uint32_t>(limit));
    const bool emptyText = unitsOf(self).length == 0;
    if (version6) {
        // Empty text gives an array holding the empty string, except with an empty separator,
        // which gives an empty array.
        if (emptyText) {
            if (!emptySeparator) pieces.add(self);
        } else if (noSeparator) {
            pieces.add(self);
        } else if (emptySeparator) {
            splitUnits(engine, self, pieces);
        } else {
            splitAt(engine, self, separator, pieces);
        }
        return result;
    }
    // Older code neither splits into units nor drops empty text: an empty separator always yields
    // the whole string as the one piece.
    if (emptySeparator) {
        pieces.add(self);
        return result;
    }
    if (noSeparator) separator = makeString(engine, ",");
    splitAt(engine, self, separator, pieces);
    return result;
}

}  // namespace vexa
