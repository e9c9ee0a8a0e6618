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

// Text that names its radix, as toNumber and parseInt read it: 0x or 0X after one
// optional sign (read from the third character in radix 16, so a sign in front spoils
// it), or an optional sign, the digit 0 and only the digits 0-7 (read whole in radix 8).
template <typename Unit>
bool hasHexPrefix(const Unit* text, size_t count) {
    size_t s = (count > 0 && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    return count >= s + 2 && text[s] == '0' && (text[s + 1] == 'x' || text[s + 1] == 'X');
}
template <typename Unit>
bool isOctalText(const Unit* text, size_t count) {
    size_t i = (count > 0 && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    if (i >= count || text[i] != '0') return false;
    while (++i < count) {
        if (text[i] < '0' || text[i] > '7') return false;
    }
    return true;
}

// The reading of parseInt: the radix comes from the text unless radixGiven (0x: 16,
// octal text: 8, else 10), and a 0x prefix is skipped either way; then blanks, one sign
// and the digits below the radix, accumulated as a double up to the first other
// character. NaN for a radix outside 2..36 or when no digit was read.
double parseLeadingInteger(std::string_view text, int32_t radix, bool radixGiven);
double parseLeadingIntegerUnits(const uint16_t* units, size_t count, int32_t radix, bool radixGiven);

// NaN and infinities give 0; otherwise the low 32 bits of the truncated value.
int32_t toInt32(double x);

// True when x is a whole number inside the signed 32-bit range (-0 included).
inline bool isInt32Value(double x) {
    return x >= -2147483648.0 && x <= 2147483647.0 && static_cast<double>(static_cast<int32_t>(x)) == x;
}

}  // namespace vexa
