// The global functions of class 100: escape, unescape, parseInt, parseFloat and trace.
#include <limits>
#include <string>
#include <string_view>

#include "script/builtins/core_classes.h"
#include "script/builtins/native_helpers.h"
#include "script/script_engine.h"
#include "script/values/code_page.h"
#include "script/values/conversions.h"
#include "script/values/number_text.h"
#include "script/values/text_units.h"
#include "script/values/url_encoding.h"

namespace vexa {
namespace {

enum GlobalFunction : uint32_t { kEscape = 0, kUnescape = 1, kParseInt = 2, kParseFloat = 3, kTrace = 4 };

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// System.useCodepage: escape and unescape take text outside the movie as code-page text.
// Later: the switch of the System object; until it exists it is off.
bool useCodepage(ScriptEngine&) { return false; }

// Reads the text of a value: a string's own units where they read as its narrow form
// does, else the narrow form.
template <typename Narrow, typename Units>
double readText(ScriptEngine& engine, const ScriptValue& value, Narrow readNarrow, Units readUnits) {
    if (!value.isString()) return readNarrow(convertToString(engine, value));
    ScriptString* body = value.stringBody();
    if (body && (!body->legacy || body->bytesOnly)) return readUnits(body->units(), body->length);
    return readNarrow(narrowText(body));
}

}  // namespace

void globalFunctionNatives(NativeCall& call) {
    if (call.argCount < 1) return;
    ScriptEngine& engine = call.engine;
    const ScriptValue& text = call.args[0];
    const bool utf8 = engine.running.codeVersion >= 6;  // narrow text is UTF-8 for this code
    switch (call.method) {
        case kEscape: {
            std::string narrow = convertToString(engine, text);
            if (utf8 && useCodepage(engine)) narrow = utf8ToCodePage(*engine.codePage, narrow);
            setStringResult(call, urlEscape(narrow, false));
            break;
        }
        case kUnescape: {
            std::string narrow = urlUnescape(convertToString(engine, text), utf8);
            if (utf8 && useCodepage(engine)) narrow = codePageToUtf8(*engine.codePage, narrow);
            setStringResult(call, narrow);
            break;
        }
        case kParseInt: {
            const bool radixGiven = call.argCount >= 2;
            const int32_t radix = radixGiven ? toInt32(numberArgument(call, 1)) : 0;
            double value = readText(
                engine, text, [&](std::string_view t) { return parseLeadingInteger(t, radix, radixGiven); },
                [&](const uint16_t* units, size_t n) { return parseLeadingIntegerUnits(units, n, radix, radixGiven); });
            call.result = ScriptValue::number(value);
            break;
        }
        case kParseFloat: {
            double value = readText(
                engine, text,
                [](std::string_view t) {
                    double v = 0;
                    return parseDecimal(t, false, v) ? v : kNaN;
                },
                [](const uint16_t* units, size_t n) {
                    double v = 0;
                    return parseDecimalUnits(units, n, false, v) ? v : kNaN;
                });
            call.result = ScriptValue::number(value);
            break;
        }
        case kTrace:  // the interpreter's trace opcode prints; the function has no effect
        default: break;
    }
}

}  // namespace vexa
