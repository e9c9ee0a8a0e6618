/*
 * Converts script values to numbers, booleans, strings, primitives and interned names, following
 * the flags of the engine's running code: legacy numeric mode, whether the current movie is
 * version 7, and the code version. toNumber, toBoolean and convertToString branch on the value's
 * kind. Strings are parsed through numberOfString and numberOfText, which pick a parser. Objects
 * go through toPrimitive, which calls their valueOf or toString through callMethod, and the result
 * is then converted again. toAtom interns a value's text and stores the atom in the value's name
 * cache, which later calls reuse for strings and numbers.
 */
#include "script/values/conversions.h"

#include <cmath>
#include <limits>

#include "script/objects/object_members.h"
#include "script/objects/script_object.h"
#include "script/script_engine.h"
#include "script/values/clip_handle.h"
#include "script/values/number_text.h"
#include "script/values/string_values.h"

namespace vexa {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Chooses the narrow or the 16-bit-unit parser by the text's unit type, so numberOfText is written
// once for both; only char and uint16_t are provided.
template <typename Unit>
bool decimalOf(const Unit* text, size_t n, bool strict, double& value);
template <>
bool decimalOf(const char* text, size_t n, bool strict, double& value) {
    return parseDecimal(std::string_view(text, n), strict, value);
}
template <>
bool decimalOf(const uint16_t* text, size_t n, bool strict, double& value) {
    return parseDecimalUnits(text, n, strict, value);
}
template <typename Unit>
bool integerOf(const Unit* text, size_t n, int radix, int32_t& value);
template <>
bool integerOf(const char* text, size_t n, int radix, int32_t& value) {
    return parseInteger(std::string_view(text, n), radix, true, value);
}
template <>
bool integerOf(const uint16_t* text, size_t n, int radix, int32_t& value) {
    return parseIntegerUnits(text, n, radix, true, value);
}

// Active code of version 5 or lower reads only decimal text. Other code reads a 0x prefix as hex
// from the third character and octal text in radix 8, and a failure there gives NaN, not the
// fallback. For example "0x1F" gives 31, "017" gives 15, and "019" is not octal so it gives 19.
// "-0x10" gives NaN, because after skipping two characters the parser meets the x.
template <typename Unit>
double numberOfText(const RunningCode& running, const Unit* text, size_t n, double fallback) {
    double value = 0;
    // Outside legacy numeric mode any leftover character fails the parse; in legacy mode "12px"
    // gives 12.
    bool strict = !running.legacyNumericMode;
    // For such code "0x10" is decimal text: a strict parse fails and gives the fallback, while
    // legacy mode stops at the x and gives 0.
    if (running.active && running.codeVersion <= 5) return decimalOf(text, n, strict, value) ? value : fallback;
    int32_t integer = 0;
    if (hasHexPrefix(text, n)) return integerOf(text + 2, n - 2, 16, integer) ? integer : kNaN;
    if (isOctalText(text, n)) return integerOf(text, n, 8, integer) ? integer : kNaN;
    return decimalOf(text, n, strict, value) ? value : fallback;
}

double numberOfString(ScriptEngine& engine, ScriptString* body, double fallback) {
    // A null body is the empty string; it has no mantissa digit, so the result is the caller's
    // fallback.
    if (!body) return numberOfText(engine.running, "", 0, fallback);
    // Units parse like the narrow form unless a legacy unit stands for two bytes.
    if (!body->legacy || body->bytesOnly) return numberOfText(engine.running, body->units(), body->length, fallback);
    std::string_view narrow = narrowText(body);
    return numberOfText(engine.running, narrow.data(), narrow.size(), fallback);
}

// Calls a method of an object with no arguments; undefined when it is missing or not callable.
ScriptValue callMethod(ScriptEngine& engine, ScriptObject* object, NameAtom* name) {
    ScriptValue method = getMember(engine, object, name, false);
    // A missing method, a non-callable value or an engine without a caller all give undefined,
    // which toPrimitive accepts as a primitive.
    if (!method.isObject() || !method.asObject()->isCallable() || !engine.caller) return ScriptValue();
    ObjectPin pin = ObjectPin::retain(object);
    return engine.caller->callFunction(engine, object, method, nullptr, 0);
}

}  // namespace

ScriptObject* referencedObject(ScriptEngine& engine, const ScriptValue& value) {
    if (value.isObject()) return value.asObject();
    if (value.isClip()) return resolveClip(engine, value.asClip());
    return nullptr;
}

// With a clip registry the path is asked of it for the resolved clip; without one, the path stored
// in the handle is used. A handle that no longer resolves gives empty text.
std::string clipValuePath(ScriptEngine& engine, const ClipHandle* handle) {
    ScriptObject* clip = resolveClip(engine, handle);
    if (!clip) return std::string();
    if (engine.clips) return engine.clips->targetPath(engine, clip);
    return handle->path;
}

// Objects convert to a primitive with the number hint and are converted once more. The recursion
// stops there, because a primitive that is still an object already returned the fallback.
double toNumber(ScriptEngine& engine, const ScriptValue& value, bool nanDefault) {
    const RunningCode& running = engine.running;
    // Example: in legacy numeric mode "abc" gives 0, but gives NaN when nanDefault is set; outside
    // legacy mode it gives NaN either way.
    double fallback = (running.legacyNumericMode && !nanDefault) ? 0.0 : kNaN;
    switch (value.kind()) {
        case ValueKind::Number: return value.asNumber();
        case ValueKind::Boolean: return value.asBoolean() ? 1.0 : 0.0;
        case ValueKind::String: return numberOfString(engine, value.stringBody(), fallback);
        case ValueKind::Object: {
            bool ok = false;
            ScriptValue primitive = toPrimitive(engine, value, kHintNumber, ok);
            if (!ok) return fallback;
            return toNumber(engine, primitive, nanDefault);
        }
        case ValueKind::Null:
        case ValueKind::Undefined:
            // Without nanDefault, null and undefined ignore legacy mode: NaN in version 7 movies,
            // 0 before.
            if (nanDefault) return fallback;
            return running.isCurrentMovieV7 ? kNaN : 0.0;
        case ValueKind::MovieClip: return fallback;
    }
    return fallback;
}

bool toBoolean(ScriptEngine& engine, const ScriptValue& value) {
    switch (value.kind()) {
        case ValueKind::Number: {
            double x = value.asNumber();
            return x != 0 && !std::isnan(x);
        }
        case ValueKind::Boolean: return value.asBoolean();
        // Version 7 treats any non-empty string as true, so "0" is true; earlier versions go by
        // the number, so "0" and "abc" are false and "1" is true.
        case ValueKind::String: {
            if (engine.running.isCurrentMovieV7) return value.stringBody() != nullptr;
            double x = toNumber(engine, value);
            return x != 0 && !std::isnan(x);
        }
        case ValueKind::Object:
        case ValueKind::MovieClip: return true;
        case ValueKind::Null:
        case ValueKind::Undefined: return false;
    }
    return false;
}

std::string convertToString(ScriptEngine& engine, const ScriptValue& value) {
    switch (value.kind()) {
        case ValueKind::Number: return formatNumber(value.asNumber());
        case ValueKind::Boolean:
            // Legacy numeric mode prints booleans as digits, so true concatenates as "1".
            if (engine.running.legacyNumericMode) return value.asBoolean() ? "1" : "0";
            return value.asBoolean() ? "true" : "false";
        case ValueKind::String: return std::string(narrowText(value.stringBody()));
        case ValueKind::Object: {
            ScriptObject* object = value.asObject();
            // A String object whose primitive is a string prints that text directly, without
            // calling any method.
            if (object->classKind == kClassString && object->primitive.isString()) {
                return std::string(narrowText(object->primitive.stringBody()));
            }
            ScriptValue result = callMethod(engine, object, engine.names.toString);
            if (result.isString()) return std::string(narrowText(result.stringBody()));
            // Reached when toString is missing, not callable or returns something other than a
            // string.
            return object->isCallable() ? "[type Function]" : "[type Object]";
        }
        case ValueKind::MovieClip: return clipValuePath(engine, value.asClip());
        case ValueKind::Null: return "null";
        // Before version 7, undefined prints as empty text.
        case ValueKind::Undefined: return engine.running.isCurrentMovieV7 ? "undefined" : "";
    }
    return std::string();
}

// A non-object passes through unchanged. The string hint, or the default hint on a Date, calls
// toString; every other case calls valueOf. An object without valueOf yields undefined, which is
// not an object, so ok is true and toNumber then turns it into 0 or NaN.
ScriptValue toPrimitive(ScriptEngine& engine, const ScriptValue& value, int hint, bool& ok) {
    if (!value.isObject()) {
        ok = true;
        return value;
    }
    ScriptObject* object = value.asObject();
    bool useToString = hint == kHintString || (hint == kHintDefault && object->classKind == kClassDate);
    ScriptValue result = callMethod(engine, object, useToString ? engine.names.toString : engine.names.valueOf);
    ok = !result.isObject();
    return result;
}

// Strings take the atom cached on their body, and a null body interns the empty text. Whole
// numbers in the int32 range go through the index table, so 5 and -0 use index atoms 5 and 0.
// Other numbers intern their formatted text, such as 0.5 giving "0.5".
NameAtom* toAtom(ScriptEngine& engine, ScriptValue& value) {
    switch (value.kind()) {
        case ValueKind::String: {
            if (NameAtom* cached = value.nameCache()) return cached;
            ScriptString* body = value.stringBody();
            if (body) {
                value.setNameCache(stringAtom(body, engine.atoms));
            } else {
                AtomRef empty = AtomRef::adopt(internText(engine.atoms, std::string_view()));
                value.setNameCache(empty);
            }
            return value.nameCache();
        }
        case ValueKind::Number: {
            if (NameAtom* cached = value.nameCache()) return cached;
            double x = value.asNumber();
            if (isInt32Value(x)) {
                AtomRef atom = AtomRef::adopt(internIndex(engine.atoms, static_cast<int32_t>(x)));
                value.setNameCache(atom);
            } else {
                char text[kNumberTextCapacity];
                size_t n = formatNumberTo(x, text);
                AtomRef atom = AtomRef::adopt(internText(engine.atoms, std::string_view(text, n)));
                value.setNameCache(atom);
            }
            return value.nameCache();
        }
        // Other kinds never reuse the cache; each call converts them afresh, since a toString
        // result may differ from call to call.
        default: {
            value.setNameCache(nullptr);
            AtomRef atom = AtomRef::adopt(internText(engine.atoms, convertToString(engine, value)));
            value.setNameCache(atom);
            return value.nameCache();
        }
    }
}

const char* typeOf(ScriptEngine& engine, const ScriptValue& value) {
    static const char* const kKindNames[] = {"number", "boolean", "string", "object", "movieclip", "null", "undefined"};
    switch (value.kind()) {
        case ValueKind::Object:
            return value.asObject()->isCallable() ? "function" : "object";
        case ValueKind::MovieClip: {
            ScriptObject* clip = resolveClip(engine, value.asClip());
            // Movie-clip values that resolve to a button, text field or video report "object"; any
            // other clip, or one that does not resolve, reports "movieclip".
            if (clip && (clip->classKind == kClassButton || clip->classKind == kClassTextField ||
                         clip->classKind == kClassVideo)) {
                return "object";
            }
            return "movieclip";
        }
        // Only the kinds without a case reach here; the table is indexed by the kind's numeric
        // value, so its order must match ValueKind.
        default: return kKindNames[static_cast<uint32_t>(value.kind())];
    }
}

}  // namespace vexa
