/*
 * Makes string values in the running code's string form (legacy or UTF-16) from narrow text, from
 * names and from other values, and joins two values as strings. readsTheSame decides when an
 * existing body can be shared or have its units copied. Otherwise the text passes through its
 * narrow form and newStringFromNarrow reads it again.
 */
#include "script/values/string_values.h"

#include <cstring>
#include <string>

#include "script/script_engine.h"
#include "script/values/conversions.h"
#include "script/values/number_text.h"

namespace vexa {
namespace {

// A body reads the same when made again from its narrow form under the running code:
// then it can be shared or its units copied directly.
bool readsTheSame(const ScriptString* body, bool legacy, const CodePage& page) {
    // A null (empty) body or an ASCII-only body gives the same units under either form and any
    // code page.
    if (!body || body->asciiOnly) return true;
    if (body->legacy != legacy) return false;
    // A non-legacy body suits non-legacy code. A legacy body suits legacy code only when every
    // unit is a single byte and the code page has no lead bytes, because a lead byte followed by
    // another byte would be read back as one unit.
    return !legacy || (body->bytesOnly && !page.hasLeadBytes);
}

}  // namespace

ScriptValue makeString(ScriptEngine& engine, std::string_view narrow) {
    return ScriptValue::adoptString(newStringFromNarrow(narrow, makesLegacyStrings(engine), *engine.codePage));
}

ScriptValue makeStringFromAtom(ScriptEngine& engine, NameAtom* atom) {
    if (!atom) return ScriptValue::adoptString(nullptr);
    ScriptString* body = newStringFromNarrow(atom->view(), makesLegacyStrings(engine), *engine.codePage);
    // The name is this body's atom when the text comes back unchanged (plain ASCII).
    if (body && body->asciiOnly && body->length == atom->length) {
        retainAtom(atom);
        body->atom = atom;
    }
    return ScriptValue::adoptString(body);
}

ScriptValue toStringValue(ScriptEngine& engine, const ScriptValue& value) {
    if (value.isString()) {
        ScriptString* body = value.stringBody();
        if (readsTheSame(body, makesLegacyStrings(engine), *engine.codePage)) return ScriptValue::retainString(body);
        return makeString(engine, narrowText(body));
    }
    if (value.isNumber()) {
        char text[kNumberTextCapacity];
        size_t n = formatNumberTo(value.asNumber(), text);
        return makeString(engine, std::string_view(text, n));
    }
    return makeString(engine, convertToString(engine, value));
}

ScriptValue concatenate(ScriptEngine& engine, const ScriptValue& a, const ScriptValue& b) {
    ScriptValue left = toStringValue(engine, a);
    ScriptValue right = toStringValue(engine, b);
    ScriptString* x = left.stringBody();
    ScriptString* y = right.stringBody();
    // A null body is the empty string, so the other side is returned as it is.
    if (!x) return right;
    if (!y) return left;
    bool legacy = makesLegacyStrings(engine);
    const CodePage& page = *engine.codePage;
    if (readsTheSame(x, legacy, page) && readsTheSame(y, legacy, page)) {
        // Both sides suit the running form, so their units are copied end to end into one body,
        // and each flag is the AND of both sides' flags.
        ScriptString* body = allocateString(size_t(x->length) + y->length, legacy);
        // Out of memory gives the empty string.
        if (!body) return ScriptValue::adoptString(nullptr);
        uint16_t* units = body->units();
        std::memcpy(units, x->units(), x->length * sizeof(uint16_t));
        std::memcpy(units + x->length, y->units(), y->length * sizeof(uint16_t));
        uint32_t length = x->length + y->length;
        units[length] = 0;
        body->length = length;
        body->asciiOnly = x->asciiOnly & y->asciiOnly;
        body->bytesOnly = x->bytesOnly & y->bytesOnly;
        return ScriptValue::adoptString(body);
    }
    // Mixed forms: join the narrow texts and read them under the running code.
    std::string joined(narrowText(x));
    joined.append(narrowText(y));
    return makeString(engine, joined);
}

}  // namespace vexa
