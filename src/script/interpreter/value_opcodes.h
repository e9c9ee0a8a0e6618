// Helpers shared by the opcode handlers.
#pragma once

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
// result, a good deal sooner). Out of line, as fmod is, so that the loops stay as they are.
double moduloNumbers(double a, double b);

// opInstanceOf: the constructor's prototype is on the value's __proto__ chain, or an
// interface recorded along the chain is the constructor or has that prototype.
bool isInstance(ScriptEngine& engine, const ScriptValue& value, const ScriptValue& constructor);

}  // namespace vexa
