/*
 * Natives use these helpers to turn arguments into numbers, integers, names and string values, and
 * to build strings from units. A string made here is legacy or not as makesLegacyStrings decides
 * for the running code. The list helpers read a list's length member once, cap it at
 * kMaxListLength, and fetch elements by interned index names.
 */
#include "script/builtins/native_helpers.h"

#include <limits>

#include "script/objects/object_members.h"
#include "script/script_engine.h"
#include "script/values/conversions.h"
#include "script/values/number_text.h"
#include "script/values/string_values.h"
#include "script/values/unit_case.h"

namespace vexa {

ScriptObject* thisObject(NativeCall& call) { return referencedObject(call.engine, call.thisValue); }

double numberArgument(NativeCall& call, uint32_t index) {
    // Number arguments skip toNumber; an absent argument gives NaN, so toInt32 turns it into 0 for
    // integerArgument.
    if (index >= call.argCount) return std::numeric_limits<double>::quiet_NaN();
    const ScriptValue& value = call.args[index];
    return value.isNumber() ? value.asNumber() : toNumber(call.engine, value);
}

int32_t integerArgument(NativeCall& call, uint32_t index) { return toInt32(numberArgument(call, index)); }

uint32_t clampedPosition(int32_t position, uint32_t length) {
    // Computed in 64 bits so length plus a negative position cannot overflow. With length 5: -2
    // gives 3, -9 gives 0, and 7 gives 5.
    const int64_t p = position < 0 ? int64_t(length) + position : position;
    return static_cast<uint32_t>(p < 0 ? 0 : p > length ? length : p);
}

AtomRef nameArgument(NativeCall& call, uint32_t index) {
    ScriptValue name = call.arg(index);  // a copy: its name cache goes with it
    return AtomRef::retain(toAtom(call.engine, name));
}

void setStringResult(NativeCall& call, std::string_view text) { call.result = makeString(call.engine, text); }

ScriptValue stringArgument(NativeCall& call, uint32_t index) { return toStringValue(call.engine, call.arg(index)); }

ScriptValue unitsString(ScriptEngine& engine, const uint16_t* units, size_t count) {
    // Whether the new string is legacy follows the running code.
    return ScriptValue::adoptString(newStringFromUnits(units, count, makesLegacyStrings(engine)));
}

ScriptValue unitRange(ScriptEngine& engine, const ScriptValue& string, uint32_t start, uint32_t end) {
    Units units = unitsOf(string);
    // The whole string returns the same value without copying. When start is not 0, end is
    // expected to lie within the length.
    if (start == 0 && end >= units.length) return string;
    // An empty or reversed range gives a string with no body, which unitsOf reads as zero units.
    if (start >= end) return ScriptValue::adoptString(nullptr);
    return unitsString(engine, units.data + start, end - start);
}

ScriptValue caseMapped(ScriptEngine& engine, const ScriptValue& string, bool upper) {
    Units units = unitsOf(string);
    ScriptString* body = allocateString(units.length, makesLegacyStrings(engine));
    if (!body) return ScriptValue::adoptString(nullptr);
    // The source body is read only when there are units, since an empty string may have no body.
    const bool legacy = units.length > 0 && string.stringBody()->legacy;
    const CodePage& page = *engine.codePage;
    uint16_t* out = body->units();
    for (uint32_t i = 0; i < units.length; ++i) {
        const uint16_t u = units.data[i];
        if (legacy) out[i] = upper ? upperCaseLegacyUnit(u, page) : lowerCaseLegacyUnit(u, page);
        else out[i] = upper ? upperCaseUnit(u) : lowerCaseUnit(u);
    }
    return ScriptValue::adoptString(finishString(body, units.length));
}

int compareUnits(const ScriptValue& a, const ScriptValue& b) {
    Units x = unitsOf(a);
    Units y = unitsOf(b);
    const uint32_t n = x.length < y.length ? x.length : y.length;
    for (uint32_t i = 0; i < n; ++i) {
        if (x.data[i] != y.data[i]) return x.data[i] < y.data[i] ? -1 : 1;
    }
    // With equal common units the shorter comes first: "ab" before "abc".
    return x.length == y.length ? 0 : x.length < y.length ? -1 : 1;
}

// Either the engine's own abort flag or the caller's verdict stops the work.
bool scriptStopped(ScriptEngine& engine) { return engine.abort || (engine.caller && engine.caller->scriptStopped(engine)); }

uint32_t listLength(ScriptEngine& engine, ScriptObject* list) {
    double length = toNumber(engine, getMember(engine, list, engine.names.length, false));
    // The negated test also sends NaN to 0. A fraction is truncated by the cast: 3.7 gives 3.
    if (!(length > 0)) return 0;
    return length >= kMaxListLength ? kMaxListLength : static_cast<uint32_t>(length);
}

ScriptValue listElement(ScriptEngine& engine, ScriptObject* list, uint32_t index) {
    // A failed intern gives undefined, the same as a missing element.
    AtomRef name = AtomRef::adopt(internIndex(engine.atoms, static_cast<int32_t>(index)));
    if (!name) return ScriptValue();
    return getMember(engine, list, name, false);
}

bool copyList(ScriptEngine& engine, ScriptObject* list, PoolVector<ScriptValue>& out) {
    return whileMemoryLasts([&] {
        const uint32_t length = listLength(engine, list);
        // The length is read once and reserved at once, so elements are fetched only for indexes
        // below it.
        out.reserve(out.size() + length);
        for (uint32_t i = 0; i < length; ++i) out.push_back(listElement(engine, list, i));
    });
}

}  // namespace vexa
