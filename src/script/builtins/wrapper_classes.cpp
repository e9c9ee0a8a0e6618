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

// Called as a function the constructor gives the converted value; constructing, it makes
// the new object a wrapper of it.
void convertOrWrap(NativeCall& call, uint32_t classKind, const ScriptValue& value) {
    if (!call.constructing) {
        call.result = value;
        return;
    }
    if (ScriptObject* self = thisObject(call)) {
        self->classKind = classKind;
        self->primitive = value;
    }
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

}  // namespace

void numberNatives(NativeCall& call) {
    ScriptEngine& engine = call.engine;
    switch (call.method) {
        case kValueOf:
            if (const ScriptValue* value = wrappedValue(call, kClassNumber)) call.result = *value;
            break;
        case kToString: {
            const ScriptValue* value = wrappedValue(call, kClassNumber);
            if (!value) break;
            double x = toNumber(engine, *value);
            int32_t radix = call.argCount > 0 ? toInt32(numberArgument(call, 0)) : 10;
            if (radix < 2 || radix > 36 || radix == 10) setStringResult(call, formatNumber(x));
            else setStringResult(call, integerInRadix(toInt32(x), radix));
            break;
        }
        case kConstructor:
            convertOrWrap(call, kClassNumber, ScriptValue::number(call.argCount > 0 ? toNumber(engine, call.args[0]) : 0));
            break;
        default: break;
    }
}

void booleanNatives(NativeCall& call) {
    ScriptEngine& engine = call.engine;
    switch (call.method) {
        case kValueOf:
            if (const ScriptValue* value = wrappedValue(call, kClassBoolean)) call.result = *value;
            break;
        case kToString:
            if (const ScriptValue* value = wrappedValue(call, kClassBoolean)) {
                setStringResult(call, toBoolean(engine, *value) ? "true" : "false");
            }
            break;
        case kConstructor:
            // Called as a function without an argument the result stays undefined.
            if (call.argCount > 0) convertOrWrap(call, kClassBoolean, ScriptValue::boolean(toBoolean(engine, call.args[0])));
            else if (call.constructing) convertOrWrap(call, kClassBoolean, ScriptValue::boolean(false));
            break;
        default: break;
    }
}

}  // namespace vexa
