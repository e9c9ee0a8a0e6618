// Numbers as script text: the 15-digit number formatter, the decimal and radix parsers
// and the 32-bit integer conversion that the bit operators use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vexa {

// 10^k by repeated squaring of 10.0 (k >= 0); +Infinity once the power overflows.
double powerOfTen(int k);

// Longest text formatNumber writes ("-1.79769313486231e+308" and the plain layouts).
constexpr size_t kNumberTextCapacity = 32;

// Writes the script form of x into out (no terminator) and returns its length.
size_t formatNumberTo(double x, char (&out)[kNumberTextCapacity]);
std::string formatNumber(double x);

// Decimal text: blanks, sign, digits, fraction, exponent. Fails without a mantissa digit,
// or when strict and anything is left over. value is 0 on failure.
bool parseDecimal(std::string_view text, bool strict, double& value);
bool parseDecimalUnits(const uint16_t* units, size_t count, bool strict, double& value);

// Integer text in radix 2..36, accumulated with 32-bit wrap-around; the sign is applied last.
bool parseInteger(std::string_view text, int radix, bool strict, int32_t& value);
bool parseIntegerUnits(const uint16_t* units, size_t count, int radix, bool strict, int32_t& value);

// NaN and infinities give 0; otherwise the low 32 bits of the truncated value.
int32_t toInt32(double x);

// True when x is a whole number inside the signed 32-bit range (-0 included).
inline bool isInt32Value(double x) {
    return x >= -2147483648.0 && x <= 2147483647.0 && static_cast<double>(static_cast<int32_t>(x)) == x;
}

}  // namespace vexa
