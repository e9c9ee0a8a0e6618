/*
 * Converts between doubles and script text. The formatter writes up to fifteen significant digits,
 * rounds on a sixteenth, and lays the number out plainly or with an exponent. The decimal parser
 * sums each nonzero digit times a power of ten. The radix parsers accumulate the digits below the
 * radix, either into a wrapping uint32_t or into a double. All powers come from one table of 10^0
 * to 10^399, built on first use; templates over char and 16-bit units let narrow and wide text
 * share each parser.
 */
#include "script/values/number_text.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace vexa {
namespace {

constexpr int kPowerTableSize = 400;

// Each entry is built on its own by square-and-multiply; k = 5 takes result 10 and base 100, then
// 10^4, then 10 × 10^4. Entries past 10^308 overflow to infinity.
struct PowerTable {
    double values[kPowerTableSize];
    PowerTable() {
        for (int k = 0; k < kPowerTableSize; ++k) {
            double result = 1.0;
            double base = 10.0;
            for (int e = k; e != 0; e >>= 1) {
                if (e & 1) result *= base;
                base *= base;
            }
            values[k] = result;
        }
    }
};

const PowerTable& powerTable() {
    // A function-local static, so the table is built once, on the first call.
    static const PowerTable table;
    return table;
}

// x * 10^e with the power built by squaring; negative exponents divide. Powers past the
// double range are split so that denormal inputs still scale into [1, 10).
double scaleByPowerOfTen(double x, int e) {
    // Splitting keeps a denormal from overflowing its power: formatting 4.9e-324 scales by 10^324,
    // which as one power would be infinity, but 10^24 × 10^300 brings it into [1, 10).
    if (e > 308) return x * powerOfTen(e - 300) * powerOfTen(300);
    if (e >= 0) return x * powerOfTen(e);
    // Dividing by the positive power uses one rounded factor instead of a reciprocal. Past the
    // table, the power is infinity and the result is 0, so "1e-500" parses to 0.
    return x / powerOfTen(-e);
}

bool isBlank(unsigned c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isDigit(unsigned c) { return c >= '0' && c <= '9'; }

// Letters count from 10 in either case; 99 marks a non-digit and stops every radix up to 36.
int digitValue(unsigned c) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'z') return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'Z') return static_cast<int>(c - 'A' + 10);
    return 99;
}

constexpr int kExponentLimit = 100000;  // far past the double range; keeps the sum finite in int

template <typename Unit>
bool parseDecimalText(const Unit* text, size_t count, bool strict, double& value) {
    value = 0;
    size_t i = 0;
    // at() gives 0 past the end, so the lookaheads for sign, point and exponent need no bounds
    // checks.
    auto at = [&](size_t k) -> unsigned { return k < count ? static_cast<unsigned>(text[k]) : 0u; };
    while (i < count && isBlank(at(i))) ++i;
    bool negative = false;
    if (at(i) == '+' || at(i) == '-') {
        negative = at(i) == '-';
        ++i;
    }
    size_t integerStart = i;
    while (i < count && isDigit(at(i))) ++i;
    size_t integerEnd = i;
    size_t fractionStart = i, fractionEnd = i;
    if (at(i) == '.') {
        fractionStart = ++i;
        while (i < count && isDigit(at(i))) ++i;
        fractionEnd = i;
    }
    // At least one digit is needed on one side of the point: "5." and ".5" parse, but "." and "e5"
    // fail.
    if (integerEnd == integerStart && fractionEnd == fractionStart) return false;
    int exponent = 0;
    if (at(i) == 'e' || at(i) == 'E') {
        size_t j = i + 1;
        bool exponentNegative = false;
        if (at(j) == '+' || at(j) == '-') {
            exponentNegative = at(j) == '-';
            ++j;
        }
        // An e without digits is left unread: "5e" fails when strict and gives 5 otherwise.
        if (j < count && isDigit(at(j))) {
            while (j < count && isDigit(at(j))) {
                // Digits beyond the limit are still consumed but no longer accumulated; the value
                // can reach 999999, which the clamp below then cuts.
                if (exponent < kExponentLimit) exponent = exponent * 10 + static_cast<int>(at(j) - '0');
                ++j;
            }
            if (exponent > kExponentLimit) exponent = kExponentLimit;
            if (exponentNegative) exponent = -exponent;
            i = j;
        }
    }
    // Trailing blanks are leftovers too, so a strict "5 " fails while leading blanks are skipped.
    if (strict && i != count) return false;

    // Sum digit x 10^k, most significant first. Zero digits add nothing (and would give
    // 0 x Infinity for far-away positions).
    double sum = 0;
    // position is the power of the current digit. For "12.5e1" it starts at 2 - 1 + 1 = 2, giving
    // 1×100 + 2×10 + 5×1 = 125; long long keeps the count of digits plus the exponent from
    // overflowing.
    long long position = static_cast<long long>(integerEnd - integerStart) - 1 + exponent;
    auto addDigits = [&](size_t from, size_t to) {
        for (size_t k = from; k < to; ++k, --position) {
            int digit = static_cast<int>(at(k) - '0');
            if (digit == 0) continue;
            long long p = position;
            if (p > kExponentLimit) p = kExponentLimit;
            if (p < -kExponentLimit) p = -kExponentLimit;
            sum += scaleByPowerOfTen(digit, static_cast<int>(p));
        }
    };
    addDigits(integerStart, integerEnd);
    addDigits(fractionStart, fractionEnd);
    value = negative ? -sum : sum;
    return true;
}

// Skips blanks and one sign from i on; true when the sign is a minus.
template <typename Unit>
bool skipBlanksAndSign(const Unit* text, size_t count, size_t& i) {
    while (i < count && isBlank(static_cast<unsigned>(text[i]))) ++i;
    if (i < count && (text[i] == '+' || text[i] == '-')) return text[i++] == '-';
    return false;
}

// Accumulates the digits below the radix from i on (value x radix + digit in the
// accumulator's arithmetic); gives how many it took.
template <typename Unit, typename Number>
size_t accumulateDigits(const Unit* text, size_t count, size_t& i, int radix, Number& accumulated) {
    size_t taken = 0;
    while (i < count) {
        int digit = digitValue(static_cast<unsigned>(text[i]));
        if (digit >= radix) break;
        accumulated = accumulated * static_cast<Number>(radix) + static_cast<Number>(digit);
        ++taken;
        ++i;
    }
    return taken;
}

// Example: "4294967297" in radix 10 wraps to 1, "2147483648" gives -2147483648, and "-5" negates 5
// in unsigned arithmetic to 4294967291, which reads back as -5.
template <typename Unit>
bool parseIntegerText(const Unit* text, size_t count, int radix, bool strict, int32_t& value) {
    value = 0;
    if (radix < 2 || radix > 36) return false;
    size_t i = 0;
    bool negative = skipBlanksAndSign(text, count, i);
    if (i == count) return false;
    uint32_t accumulated = 0;
    size_t taken = accumulateDigits(text, count, i, radix, accumulated);
    // A strict parse must use the whole text; a loose one accepts a leading run of at least one
    // digit, so "12ab" gives 12.
    if (i != count && (strict || taken == 0)) return false;
    if (negative) accumulated = 0u - accumulated;
    value = static_cast<int32_t>(accumulated);
    return true;
}

// The prefix check looks at the very first characters, before blanks are skipped: "0x10" with
// radix 10 still skips the 0x and gives 10, " 0x10" gives 0, "017" gives 15, and "017x" is not
// octal text so it gives 17.
template <typename Unit>
double parseLeadingIntegerText(const Unit* text, size_t count, int32_t radix, bool radixGiven) {
    size_t i = 0;
    if (hasHexPrefix(text, count)) {
        i = 2;
        if (!radixGiven) radix = 16;
    } else if (!radixGiven) {
        radix = isOctalText(text, count) ? 8 : 10;
    }
    if (radix < 2 || radix > 36) return std::numeric_limits<double>::quiet_NaN();
    bool negative = skipBlanksAndSign(text, count, i);
    double accumulated = 0;
    if (accumulateDigits(text, count, i, radix, accumulated) == 0) return std::numeric_limits<double>::quiet_NaN();
    return negative ? -accumulated : accumulated;
}

}  // namespace

// Negative powers are reciprocals; from 10^400 on the result is infinity, as are table entries
// past 10^308.
double powerOfTen(int k) {
    if (k < 0) return 1.0 / powerOfTen(-k);
    if (k >= kPowerTableSize) return HUGE_VAL;
    return powerTable().values[k];
}

size_t formatNumberTo(double x, char (&out)[kNumberTextCapacity]) {
    auto put = [&](const char* text) {
        size_t n = std::strlen(text);
        std::memcpy(out, text, n);
        return n;
    };
    if (std::isnan(x)) return put("NaN");
    if (std::isinf(x)) return put(x > 0 ? "Infinity" : "-Infinity");
    if (isInt32Value(x)) {
        // Widened to 64 bits so that negating -2147483648 cannot overflow.
        int64_t v = static_cast<int32_t>(x);
        char digits[12];
        size_t n = 0;
        bool negative = v < 0;
        uint64_t magnitude = negative ? static_cast<uint64_t>(-v) : static_cast<uint64_t>(v);
        do {
            digits[n++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        size_t length = 0;
        if (negative) out[length++] = '-';
        while (n > 0) out[length++] = digits[--n];
        return length;
    }

    size_t length = 0;
    if (x < 0) {
        out[length++] = '-';
        x = -x;
    }
    int binaryExponent = 0;
    std::frexp(x, &binaryExponent);
    // frexp puts x in [2^(e-1), 2^e), so (e - 1) × log10(2) estimates the decimal exponent. For
    // 1234.5, e is 11, the estimate is 3 and m becomes 1.2345.
    int n = static_cast<int>(std::round((binaryExponent - 1) * 0.301029995663981));
    double m = scaleByPowerOfTen(x, -n);
    // The estimate can miss by one either way; rescaling brings m back into [1, 10).
    if (std::trunc(m) == 0) {
        --n;
        m = scaleByPowerOfTen(x, -n);
    } else if (std::trunc(m) >= 10) {
        ++n;
        m = scaleByPowerOfTen(x, -n);
    }

    // Sixteen digits: fifteen to write and one to round on.
    int digits[16];
    for (int i = 0; i < 16; ++i) {
        double digit = std::trunc(m);
        if (!(digit >= 0)) digit = 0;  // keeps a stray NaN or negative out of the text
        // A rounded m can give a digit of 10, which is clamped to 9.
        if (digit > 9) digit = 9;
        digits[i] = static_cast<int>(digit);
        m = (m - digit) * 10;
    }

    // Decimal exponents of 15 and up, or -6 and below, use the exponent form: 1e15 prints "1e+15",
    // 0.000001 prints "1e-6" and 0.00001 prints "0.00001".
    bool exponentLayout = n >= 15 || n <= -6;
    size_t start = length;  // first character of the number proper
    if (!exponentLayout && n >= 0) {
        for (int i = 0; i <= n; ++i) out[length++] = static_cast<char>('0' + digits[i]);
        out[length++] = '.';
        for (int i = n + 1; i < 15; ++i) out[length++] = static_cast<char>('0' + digits[i]);
    } else if (!exponentLayout) {
        out[length++] = '0';
        out[length++] = '.';
        for (int i = 0; i < -n - 1; ++i) out[length++] = '0';
        for (int i = 0; i < 15; ++i) out[length++] = static_cast<char>('0' + digits[i]);
    } else {
        out[length++] = static_cast<char>('0' + digits[0]);
        out[length++] = '.';
        for (int i = 1; i < 15; ++i) out[length++] = static_cast<char>('0' + digits[i]);
    }

    // A sixteenth digit of 5 or more carries back from the last written character, turning 9s into
    // 0s and skipping the point. start excludes a minus sign, so the sign is never changed.
    if (digits[15] >= 5) {
        size_t i = length;
        bool carried = true;
        while (i > start) {
            --i;
            if (out[i] == '.') continue;
            if (out[i] == '9') {
                out[i] = '0';
                continue;
            }
            ++out[i];
            carried = false;
            break;
        }
        // A carry past the first digit means every digit was 9: the exponent form sets the lead to
        // 1 and raises n, so 9.99…e+20 becomes 1e+21, while the plain form gains a leading 1, so
        // 9.99… becomes 10.
        if (carried) {
            if (exponentLayout) {
                out[start] = '1';  // the rest are zeros now
                ++n;
            } else {
                std::memmove(out + start + 1, out + start, length - start);
                out[start] = '1';
                ++length;
            }
        }
    }

    // Trailing zeros of the fraction, then a bare point.
    while (length > start && out[length - 1] == '0') --length;
    if (length > start && out[length - 1] == '.') --length;

    if (exponentLayout) {
        out[length++] = 'e';
        if (n > 0) out[length++] = '+';
        if (n < 0) {
            out[length++] = '-';
            n = -n;
        }
        char exponentDigits[8];
        size_t k = 0;
        do {
            exponentDigits[k++] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n != 0);
        while (k > 0) out[length++] = exponentDigits[--k];
    }
    return length;
}

std::string formatNumber(double x) {
    char text[kNumberTextCapacity];
    size_t n = formatNumberTo(x, text);
    return std::string(text, n);
}

bool parseDecimal(std::string_view text, bool strict, double& value) {
    return parseDecimalText(text.data(), text.size(), strict, value);
}

bool parseDecimalUnits(const uint16_t* units, size_t count, bool strict, double& value) {
    return parseDecimalText(units, count, strict, value);
}

bool parseInteger(std::string_view text, int radix, bool strict, int32_t& value) {
    return parseIntegerText(text.data(), text.size(), radix, strict, value);
}

bool parseIntegerUnits(const uint16_t* units, size_t count, int radix, bool strict, int32_t& value) {
    return parseIntegerText(units, count, radix, strict, value);
}

double parseLeadingInteger(std::string_view text, int32_t radix, bool radixGiven) {
    return parseLeadingIntegerText(text.data(), text.size(), radix, radixGiven);
}

double parseLeadingIntegerUnits(const uint16_t* units, size_t count, int32_t radix, bool radixGiven) {
    return parseLeadingIntegerText(units, count, radix, radixGiven);
}

// Bounds are exclusive, so everything that truncates into the int32 range takes the fast path.
int32_t toInt32(double x) {
    // Most arguments are already in range: truncation is all there is to do.
    if (x > -2147483649.0 && x < 2147483648.0) return static_cast<int32_t>(x);
    if (std::isnan(x) || std::isinf(x)) return 0;
    double magnitude = std::floor(std::fabs(x));
    double t = x < 0 ? -magnitude : magnitude;
    // Example: 4294967301 reduces to 5; -4294967301 reduces to -5 and shifts up to 4294967291,
    // which reads as -5; 3e9 is below 2^32 and reads as -1294967296.
    if (magnitude > 4294967295.0) t = std::fmod(t, 4294967296.0);
    if (t < 0) t += 4294967296.0;
    return static_cast<int32_t>(static_cast<uint32_t>(t));
}

}  // namespace vexa
