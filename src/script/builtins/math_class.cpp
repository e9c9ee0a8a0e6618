// Math (class 200) with isNaN and isFinite: the first two arguments are numbers (NaN when
// missing) and `this` plays no part.
#include <cmath>
#include <limits>

#include "script/builtins/core_classes.h"
#include "script/builtins/native_helpers.h"
#include "script/script_engine.h"

namespace vexa {
namespace {

enum MathMethod : uint32_t {
    kAbs = 0,
    kMin = 1,
    kMax = 2,
    kSin = 3,
    kCos = 4,
    kAtan2 = 5,
    kTan = 6,
    kExp = 7,
    kLog = 8,
    kSqrt = 9,
    kRound = 10,
    kRandom = 11,
    kFloor = 12,
    kCeil = 13,
    kAtan = 14,
    kAsin = 15,
    kAcos = 16,
    kPow = 17,
    kIsNaN = 18,
    kIsFinite = 19,
};

// Scales the generator's 31-bit output into [0, 1).
constexpr double kRandomScale = 4.656612873077393e-10;

// Only the first two arguments count: NaN when either is, else the first unless the
// second wins.
double minimum(uint32_t argCount, double x, double y) {
    if (argCount == 0) return std::numeric_limits<double>::infinity();
    if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<double>::quiet_NaN();
    return x >= y ? y : x;
}
double maximum(uint32_t argCount, double x, double y) {
    if (argCount == 0) return -std::numeric_limits<double>::infinity();
    if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<double>::quiet_NaN();
    return x > y ? x : y;
}

}  // namespace

void mathNatives(NativeCall& call) {
    const double x = numberArgument(call, 0);
    const double y = numberArgument(call, 1);
    double r;
    switch (call.method) {
        case kAbs: r = std::fabs(x); break;
        case kMin: r = minimum(call.argCount, x, y); break;
        case kMax: r = maximum(call.argCount, x, y); break;
        case kSin: r = std::sin(x); break;
        case kCos: r = std::cos(x); break;
        case kAtan2: r = std::atan2(x, y); break;
        case kTan: r = std::tan(x); break;
        case kExp: r = std::exp(x); break;
        case kLog: r = std::log(x); break;
        case kSqrt: r = std::sqrt(x); break;
        case kRound: r = std::floor(x + 0.5); break;
        case kRandom: r = (call.engine.caller ? call.engine.caller->nextRandom() : 0) * kRandomScale; break;
        case kFloor: r = std::floor(x); break;
        case kCeil: r = std::ceil(x); break;
        case kAtan: r = std::atan(x); break;
        case kAsin: r = std::asin(x); break;
        case kAcos: r = std::acos(x); break;
        case kPow: r = std::pow(x, y); break;
        case kIsNaN: call.result = ScriptValue::boolean(std::isnan(x)); return;
        case kIsFinite: call.result = ScriptValue::boolean(std::isfinite(x)); return;
        default: return;
    }
    call.result = ScriptValue::number(r);
}

}  // namespace vexa
