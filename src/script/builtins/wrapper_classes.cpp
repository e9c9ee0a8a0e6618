// Number (class 106) and Boolean (class 107): the constructors, which convert when called
// as functions and make wrappers when constructing, and the valueOf and toString of their
// prototypes, which answer only on a wrapper of their own class.
#include <string>

#include "script/builtins/core_classes.h"
#include "script/builtins/native_helpers.h"
#include "script/objects/script_object.h"
#include "script/script_engine.h"
#include "script/values/conversions.h"
#include "script/values/number_text.h"

namespace vexa {
namespace {

enum WrapperMethod : uint32_t { kValueOf = 0, kToString = 1, kConstructor = 2 };

// The wrapped value of `this` when it is a wrapper of the class; null otherwise.
const ScriptValue* wrappedValue(NativeCall& call, uint32_t classKind) {
    ScriptObject* self = thisObject(call);
    return self && self->classKind == classKind ? &self->primitive : nullptr;
}

// A 32-bit integer in radix 2..36: lowercase letters, "-" before negatives.
std::string integerInRadix(int32_t value, int radix) {
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    char reversed[32];
    size_t n = 0;
    do {
        reversed[n++] = kDigits[magnitude % static_cast<uint32_t>(radix)];
        magnitude /= static_cast<uint32_t>(radix);
    } while (magnitude != 0);
    std::string out;
    if (value < 0) out += '-';
    while (n > 0) out += reversed[--n];
    return out;
}

// The text of a Number: formatNumber without a radix (or with 10 or one outside 2..36),
// else the value truncated to 32 bits in that radix.
std::string numberText(NativeCall& call, const ScriptValue& value) {
    double x = toNumber(call.engine, value);
    int32_t radix = call.argCount > 0 ? toInt32(numberArgument(call, 0)) : 10;
    if (radix < 2 || radix > 36 || radix == 10) return formatNumber(x);
    return integerInRadix(toInt32(x), radix);
}

std::string booleanText(NativeCall& call, const ScriptValue& value) {
    return toBoolean(call.engine, value) ? "true" : "false";
}

// Number() is 0; Boolean() is undefined, new Boolean() wraps false.
ScriptValue numberOfArguments(NativeCall& call) {
    return ScriptValue::number(call.argCount > 0 ? toNumber(call.engine, call.args[0]) : 0);
}
ScriptValue booleanOfArguments(NativeCall& call) {
    if (call.argCount == 0 && !call.constructing) return ScriptValue();
    return ScriptValue::boolean(call.argCount > 0 && toBoolean(call.engine, call.args[0]));
}

// What the two classes share: valueOf and toString answer only on a wrapper of the class;
// the constructor called as a function gives the converted value and, constructing,
// makes the new object a wrapper of it.
void wrapperNatives(NativeCall& call, uint32_t classKind, std::string (*text)(NativeCall&, const ScriptValue&),
                    ScriptValue (*convert)(NativeCall&)) {
    switch (call.method) {
        case kValueOf:
            if (const ScriptValue* value = wrappedValue(call, classKind)) call.result = *value;
            break;
        case kToString:
            if (const ScriptValue* value = wrappedValue(call, classKind)) setStringResult(call, text(call, *value));
            break;
        case kConstructor:
            if (!call.constructing) {
                call.result = convert(call);
            } else if (ScriptObject* self = thisObject(call)) {
                self->classKind = classKind;
                self->primitive = convert(call);
            }
            break;
        default: break;
    }
}

}  // namespace

void numberNatives(NativeCall& call) { wrapperNatives(call, kClassNumber, &numberText, &numberOfArguments); }

void booleanNatives(NativeCall& call) { wrapperNatives(call, kClassBoolean, &booleanText, &booleanOfArguments); }

}  // namespace vexa
