/*
 * Checks the number helpers against fixed tables. formatNumber turns doubles into at most fifteen
 * significant digits, parseDecimal and parseInteger read text in strict and lenient modes, and
 * toInt32 truncates and wraps. Each table test loops over its cases and prints the input when one
 * fails. A sweep over every decimal exponent checks that formatNumber stays below
 * kNumberTextCapacity, writes only number characters, and reads back close to the value.
 */
#include "script/values/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vexa {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One expected layout: the exact text formatNumber must give for value.
struct FormatCase {
    double value;
    const char* text;
};

// The layout follows the leading decimal exponent n of the value before rounding. Values with n
// from -5 to 14 are written plain, and others use e+N or e-N with no padded exponent. So
// 999999999999999.9 has n = 14 and stays plain, and rounding to fifteen digits carries into a
// sixteenth to give "1000000000000000". 1e15 has n = 15 and gives "1e+15". Negative zero prints as
// "0".
TEST(FormatNumber, ExampleTableAndEdges) {
    const FormatCase cases[] = {
        // The reference table.
        {0.1, "0.1"},
        {1.0 / 3.0, "0.333333333333333"},
        {123456789012.5, "123456789012.5"},
        {1e15, "1e+15"},
        {100000000000000.5, "100000000000001"},
        {999999999999999.9, "1000000000000000"},
        {0.00001, "0.00001"},
        {0.000001, "1e-6"},
        {2147483648.0, "2147483648"},
        {9999999999999998.0, "1e+16"},
        {-9999999999999998.0, "-1e+16"},
        {-9.999999999999998e-7, "-1e-6"},
        {std::numeric_limits<double>::max(), "1.79769313486231e+308"},
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247e-324"},
        // Specials and integers.
        {kInf, "Infinity"},
        {-kInf, "-Infinity"},
        {kNaN, "NaN"},
        {0.0, "0"},
        {-0.0, "0"},
        {2147483647.0, "2147483647"},
        {-2147483648.0, "-2147483648"},
        {-2147483649.0, "-2147483649"},
        {4294967296.0, "4294967296"},
        {1e21, "1e+21"},
        {-0.5, "-0.5"},
        {1.5e-7, "1.5e-7"},
        {-2e20, "-2e+20"},
        {123.456, "123.456"},
        // 2^53 and beyond: fifteen digits, then the exponent.
        {9007199254740992.0, "9.00719925474099e+15"},
        {9007199254740993.0, "9.00719925474099e+15"},
        // Layout boundaries: n = 14 plain, n = -5 plain, n = -6 exponent.
        {123456789012345.6, "123456789012346"},
        {0.0000123, "0.0000123"},
        {0.00000123, "1.23e-6"},
        // Carry out of the leading digit in the 0.-layout.
        {0.09999999999999999, "0.1"},
        // The smallest normal number.
        {2.2250738585072014e-308, "2.2250738585072e-308"},
    };
    // The value is streamed on failure, so a bad case names its input.
    for (const FormatCase& c : cases) {
        EXPECT_EQ(formatNumber(c.value), c.text) << "value " << c.value;
    }
}

// Sweeps every decimal exponent a double can hold, from subnormals to near the maximum.
TEST(FormatNumber, NeverWritesPastItsBufferOrBadDigits) {
    // Walk the whole exponent range in both signs; every text must parse back as a number
    // close to the value (15 significant digits) and contain only number characters.
    for (int e = -324; e <= 308; ++e) {
        // 9.999999999999999 rounds up to the next power of ten at fifteen digits, which tests the
        // carry at every exponent.
        for (double mantissa : {1.0, 1.2345678901234567, 9.999999999999999, 5.5}) {
            double x = mantissa * std::pow(10.0, e);
            // Products that overflow to infinity or underflow to zero are skipped, since they are
            // covered by the table.
            if (!std::isfinite(x) || x == 0) continue;
            for (double v : {x, -x}) {
                std::string text = formatNumber(v);
                // The length must stay strictly below kNumberTextCapacity for every exponent and
                // sign.
                ASSERT_LT(text.size(), kNumberTextCapacity);
                for (char c : text) {
                    ASSERT_TRUE((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e') << text;
                }
                double back = std::strtod(text.c_str(), nullptr);
                // The ratio check is limited to values well above the subnormal range, where fewer
                // stored bits make a fifteen-digit round trip less exact.
                if (std::fabs(v) > 1e-300) {
                    // Fifteen significant digits leave a relative error of a few times 1e-15, well
                    // inside 1e-13.
                    EXPECT_NEAR(back / v, 1.0, 1e-13) << text;
                }
            }
        }
    }
}

// With strict set, the whole text must be a number. ok is the expected return, and value is
// compared only when ok holds.
struct DecimalCase {
    const char* text;
    bool strict;
    bool ok;
    double value;
};

// Leading space, tab, CR and LF are accepted even in strict mode. Any trailing character fails
// strict mode, while lenient mode stops before it, so "1e" leniently gives 1. Empty text, a lone
// sign or a lone dot fails in either mode. Overflow to infinity and underflow to zero still count
// as success.
TEST(ParseDecimal, SyntaxAndStrictness) {
    const DecimalCase cases[] = {
        {"12", true, true, 12},
        {" \t\r\n12.5", true, true, 12.5},
        {"-3.25", true, true, -3.25},
        {"+7", true, true, 7},
        {".5", true, true, 0.5},
        {"5.", true, true, 5},
        {"1e3", true, true, 1000},
        {"1E+2", true, true, 100},
        {"25e-1", true, true, 2.5},
        {"0.3", true, true, 0.3},
        {"12 ", true, false, 0},
        {"12 ", false, true, 12},
        {"12abc", true, false, 0},
        {"12abc", false, true, 12},
        {"1e", true, false, 0},  // an exponent needs digits
        {"1e", false, true, 1},
        {"", false, false, 0},
        {"-", false, false, 0},
        {".", false, false, 0},
        {"abc", false, false, 0},
        {"--1", false, false, 0},
        {"1e400", true, true, std::numeric_limits<double>::infinity()},
        {"1e-400", true, true, 0},
        {"1e99999999999999999999", true, true, std::numeric_limits<double>::infinity()},
        {"0.000000000000000000000000000000000000000000000001e48", true, true, 1},
    };
    for (const DecimalCase& c : cases) {
        // The sentinel -1 matches no expected value, so a success that leaves value unwritten
        // fails the comparison.
        double value = -1;
        EXPECT_EQ(parseDecimal(c.text, c.strict, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// 5000 leading zeros must not count toward the magnitude. 1e-5001 underflows to 0 and 1e5000 gives
// infinity, both still reported as success.
TEST(ParseDecimal, LongDigitRunsStayFinite) {
    std::string zeros(5000, '0');
    double value = 0;
    ASSERT_TRUE(parseDecimal(zeros + "1", true, value));
    EXPECT_EQ(value, 1);
    ASSERT_TRUE(parseDecimal("0." + zeros + "1", true, value));
    EXPECT_EQ(value, 0);
    ASSERT_TRUE(parseDecimal("1" + zeros, true, value));
    EXPECT_EQ(value, std::numeric_limits<double>::infinity());
}

// radix is the digit base. ok is the expected return, and value is the expected 32-bit result.
struct IntegerCase {
    const char* text;
    int radix;
    bool strict;
    bool ok;
    int32_t value;
};

// Digits accumulate modulo 2^32, so "4294967297" = 2^32 + 1 gives 1 and "FFFFFFFF" gives -1. Radix
// must lie in 2..36, with 'z' worth 35. Lenient "12" in radix 2 stops at '2' and gives 1. Text
// that is only spaces or a sign fails.
TEST(ParseInteger, RadixDigitsSignAndWrapAround) {
    const IntegerCase cases[] = {
        {"1A", 16, true, true, 26},
        {"ff", 16, true, true, 255},
        {"FFFFFFFF", 16, true, true, -1},
        {"100000000", 16, true, true, 0},  // wraps in 32 bits
        {"-10", 8, true, true, -8},
        {"  +z", 36, true, true, 35},
        {"4294967297", 10, true, true, 1},
        {"12", 2, true, false, 0},
        {"12", 2, false, true, 1},
        {"g", 16, false, false, 0},
        {"", 10, false, false, 0},
        {"-", 10, false, false, 0},
        {"  ", 10, false, false, 0},
        {"10", 1, false, false, 0},
        {"10", 37, false, false, 0},
        {"-2147483648", 10, true, true, INT32_MIN},
    };
    for (const IntegerCase& c : cases) {
        // The sentinel 12345 is not among the expected results, so an unwritten success is caught.
        int32_t value = 12345;
        EXPECT_EQ(parseInteger(c.text, c.radix, c.strict, value), c.ok) << c.text << " radix " << c.radix;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// Truncates toward zero, then reduces modulo 2^32 into the signed range, and NaN or either
// infinity gives 0. 4294967297.5 truncates to 2^32 + 1 and gives 1. 2147483648 gives INT32_MIN.
// The literal 9007199254740993.0 is stored as 2^53, and 2^53 mod 2^32 is 0.
TEST(ToInt32, TruncatesAndWraps) {
    const struct {
        double in;
        int32_t out;
    } cases[] = {
        {4294967297.5, 1}, {-1.5, -1}, {kNaN, 0}, {kInf, 0}, {-kInf, 0}, {2147483648.0, INT32_MIN},
        {4294967295.0, -1}, {-4294967297.0, -1}, {1e20, 1661992960}, {-0.0, 0}, {0.9, 0},
        {std::numeric_limits<double>::denorm_min(), 0}, {9007199254740993.0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(toInt32(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace vexa
