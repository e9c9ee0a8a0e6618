// String (class 251): the constructor and the methods of String.prototype on the 16-bit
// units of the string `this` stands for, and String.fromCharCode. Positions count units;
// numeric arguments are toNumber truncated to 32-bit integers; results are strings of the
// running code.
#include <algorithm>
#include <limits>
#include <string>

#include "script/builtins/core_classes.h"
#include "script/builtins/native_helpers.h"
#include "script/builtins/string_split.h"
#include "script/builtins/unit_search.h"
#include "script/objects/object_members.h"
#include "script/objects/script_object.h"
#include "script/script_engine.h"
#include "script/values/conversions.h"
#include "script/values/number_text.h"
#include "script/values/string_values.h"

namespace vexa {
namespace {

enum StringMethod : uint32_t {
    kConstructor = 0,
    kValueOf = 1,
    kToString = 2,
    kToUpperCase = 3,
    kToLowerCase = 4,
    kCharAt = 5,
    kCharCodeAt = 6,
    kConcat = 7,
    kIndexOf = 8,
    kLastIndexOf = 9,
    kSlice = 10,
    kSubstring = 11,
    kSplit = 12,
    kSubstr = 13,
    kFromCharCode = 14,
    kStringMethodCount
};

// The arguments a method needs before it does anything.
constexpr uint8_t kArgumentsNeeded[kStringMethodCount] = {
    0,  // constructor
    0,  // valueOf
    0,  // toString
    0,  // toUpperCase
    0,  // toLowerCase
    1,  // charAt
    1,  // charCodeAt
    0,  // concat
    1,  // indexOf
    1,  // lastIndexOf
    1,  // slice
    1,  // substring
    0,  // split
    1,  // substr
    0,  // fromCharCode
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The string `this` stands for: a string, a String wrapper's string, or anything else
// converted, as units that read right under the running code.
ScriptValue thisString(NativeCall& call) {
    const ScriptValue& self = call.thisValue;
    if (self.isObject() && self.asObject()->classKind == kClassString && self.asObject()->primitive.isString()) {
        return toStringValue(call.engine, self.asObject()->primitive);
    }
    return toStringValue(call.engine, self);
}

// This string followed by the string of every argument.
ScriptValue concatenateArguments(NativeCall& call, const ScriptValue& self) {
    PoolVector<ScriptValue> parts;
    parts.reserve(call.argCount + 1);
    parts.push_back(self);
    size_t total = unitsOf(self).length;
    for (uint32_t i = 0; i < call.argCount; ++i) {
        parts.push_back(stringArgument(call, i));
        total += unitsOf(parts.back()).length;
    }
    ScriptString* body = allocateString(total, makesLegacyStrings(call.engine));
    if (!body) return ScriptValue::adoptString(nullptr);
    uint16_t* out = body->units();
    for (const ScriptValue& part : parts) {
        Units units = unitsOf(part);
        std::copy(units.data, units.data + units.length, out);
        out += units.length;
    }
    return ScriptValue::adoptString(finishString(body, total));
}

double indexOf(NativeCall& call, const ScriptValue& self) {
    ScriptValue pattern = stringArgument(call, 0);
    Units text = unitsOf(self);
    Units sought = unitsOf(pattern);
    const int32_t from = call.argCount > 1 ? integerArgument(call, 1) : 0;
    size_t found = findUnits(text.data, text.length, sought.data, sought.length, from < 0 ? 0 : static_cast<size_t>(from));
    return found == kNotFound ? -1 : static_cast<double>(found);
}

double lastIndexOf(NativeCall& call, const ScriptValue& self) {
    ScriptValue pattern = stringArgument(call, 0);
    Units text = unitsOf(self);
    Units sought = unitsOf(pattern);
    if (sought.length > text.length) return -1;
    int64_t from = int64_t(text.length) - sought.length;
    if (call.argCount > 1) from = std::min<int64_t>(from, integerArgument(call, 1));
    if (from < 0) return -1;
    size_t found = findLastUnits(text.data, text.length, sought.data, sought.length, static_cast<size_t>(from));
    return found == kNotFound ? -1 : static_cast<double>(found);
}

ScriptValue slice(NativeCall& call, const ScriptValue& self) {
    const uint32_t length = unitsOf(self).length;
    uint32_t start = clampedPosition(integerArgument(call, 0), length);
    uint32_t end = call.argCount > 1 ? clampedPosition(integerArgument(call, 1), length) : length;
    return unitRange(call.engine, self, start, end);
}

// Negative positions are 0 and larger ones the length; a start at the end or beyond gives
// the empty string, else the two are swapped when the end comes first.
ScriptValue substring(NativeCall& call, const ScriptValue& self) {
    const uint32_t length = unitsOf(self).length;
    auto clamp = [length](int32_t p) { return static_cast<uint32_t>(std::clamp<int64_t>(p, 0, length)); };
    uint32_t start = clamp(integerArgument(call, 0));
    uint32_t end = call.argCount > 1 ? clamp(integerArgument(call, 1)) : length;
    if (start >= length) return ScriptValue::adoptString(nullptr);
    if (end < start) std::swap(start, end);
    return unitRange(call.engine, self, start, end);
}

// A start counted from the end when negative (floor 0), then count units (the rest when
// missing); an end before the start gives the empty string, one beyond the end the rest.
ScriptValue substr(NativeCall& call, const ScriptValue& self) {
    const uint32_t length = unitsOf(self).length;
    uint32_t start = clampedPosition(integerArgument(call, 0), length);
    int64_t end = call.argCount > 1 ? int64_t(start) + integerArgument(call, 1) : length;
    if (end <= start) return ScriptValue::adoptString(nullptr);
    return unitRange(call.engine, self, start, static_cast<uint32_t>(std::min<int64_t>(end, length)));
}

// Code of version 6 and up: each argument truncated to 16 bits is a unit. Older code: a
// value of 256 and up gives two bytes (high byte first), a smaller one a byte, read as
// code-page text. Either ends at a zero.
ScriptValue fromCharCode(NativeCall& call) {
    ScriptEngine& engine = call.engine;
    if (engine.running.codeVersion >= 6) {
        PoolVector<uint16_t> units(call.argCount);
        for (uint32_t i = 0; i < call.argCount; ++i) units[i] = static_cast<uint16_t>(integerArgument(call, i));
        return unitsString(engine, units.data(), units.size());
    }
    std::string bytes;
    for (uint32_t i = 0; i < call.argCount; ++i) {
        const uint32_t code = static_cast<uint16_t>(integerArgument(call, i));
        if (code >= 256) bytes += static_cast<char>(code >> 8);
        bytes += static_cast<char>(code & 0xFF);
    }
    return makeString(engine, bytes);
}

// As a function the string of the argument; constructing, `this` (a plain object) becomes
// a wrapper of it with its own length.
void construct(NativeCall& call) {
    ScriptEngine& engine = call.engine;
    ScriptValue string = call.argCount > 0 ? stringArgument(call, 0) : ScriptValue::adoptString(nullptr);
    ScriptObject* self = call.constructing ? thisObject(call) : nullptr;
    if (!self || self->classKind != kClassPlain || self->clip) {
        call.result = string;
        return;
    }
    self->classKind = kClassString;
    self->primitive = string;
    setMember(engine, self, engine.names.length, ScriptValue::number(unitsOf(string).length),
              kPropertyNotEnumerated | kPropertyProtected);
}

void dispatch(NativeCall& call) {
    ScriptEngine& engine = call.engine;
    switch (call.method) {
        case kConstructor: construct(call); return;
        case kFromCharCode: call.result = fromCharCode(call); return;
        case kValueOf:
        case kToString: {
            // Only a string or a String wrapper answers.
            const ScriptValue& self = call.thisValue;
            if (self.isString()) call.result = self;
            else if (self.isObject() && self.asObject()->classKind == kClassString) call.result = self.asObject()->primitive;
            return;
        }
        default: break;
    }
    const ScriptValue self = thisString(call);
    const Units units = unitsOf(self);
    switch (call.method) {
        case kToUpperCase: call.result = caseMapped(engine, self, true); break;
        case kToLowerCase: call.result = caseMapped(engine, self, false); break;
        case kCharAt: {
            int32_t i = integerArgument(call, 0);
            call.result = i >= 0 && static_cast<uint32_t>(i) < units.length
                              ? unitRange(engine, self, static_cast<uint32_t>(i), static_cast<uint32_t>(i) + 1)
                              : ScriptValue::adoptString(nullptr);
            break;
        }
        case kCharCodeAt: {
            int32_t i = integerArgument(call, 0);
            call.result = ScriptValue::number(i >= 0 && static_cast<uint32_t>(i) < units.length ? units.data[i] : kNaN);
            break;
        }
        case kConcat: call.result = concatenateArguments(call, self); break;
        case kIndexOf: call.result = ScriptValue::number(indexOf(call, self)); break;
        case kLastIndexOf: call.result = ScriptValue::number(lastIndexOf(call, self)); break;
        case kSlice: call.result = slice(call, self); break;
        case kSubstring: call.result = substring(call, self); break;
        case kSplit: call.result = splitString(call, self); break;
        case kSubstr: call.result = substr(call, self); break;
        default: break;
    }
}

}  // namespace

void stringNatives(NativeCall& call) {
    if (call.method >= kStringMethodCount || call.argCount < kArgumentsNeeded[call.method]) return;
    whileMemoryLasts([&] { dispatch(call); });
}

}  // namespace vexa
