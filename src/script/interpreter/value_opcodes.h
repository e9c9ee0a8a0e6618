// Helpers shared by the opcode handlers.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "script/values/script_value.h"

namespace vexa {

struct ScriptEngine;

// opDivide's rule for a zero divisor: infinity by the sign of the dividend, NaN for 0 / 0.
inline double divideNumbers(double a, double b) {
    if (b != 0) return a / b;
    if (a > 0) return std::numeric_limits<double>::infinity();
    if (a < 0) return -std::numeric_limits<double>::infinity();
    return std::numeric_limits<double>::quiet_NaN();
}

// opModulo: fmod, with whole positive operands below 2^31 in integer arithmetic (the same
// result, a good deal sooner).
inline double moduloNumbers(double a, double b) {
    if (!std::signbit(a) && a < 2147483648.0 && b > 0 && b < 2147483648.0) {
        const uint32_t x = static_cast<uint32_t>(a);
        const uint32_t y = static_cast<uint32_t>(b);
        if (x == a && y == b) return x % y;
    }
    return std::fmod(a, b);
}

// opInstanceOf: the constructor's prototype is on the value's __proto__ chain, or an
// interface recorded along the chain is the constructor or has that prototype.
bool isInstance(ScriptEngine& engine, const ScriptValue& value, const ScriptValue& constructor);

}  // namespace vexa
