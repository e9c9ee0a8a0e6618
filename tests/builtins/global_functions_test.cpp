// The global functions: parseInt and parseFloat, escape and unescape by version, trace.
#include "builtins/builtins_fixture.h"

namespace vexa::test {
namespace {

class GlobalFunctions : public BuiltinsTest {};

TEST_F(GlobalFunctions, ParseIntAndParseFloat) {
    expectTraces({
        {7, "", "parseInt", {"\"0x1F\""}, "31"},
        {7, "", "parseInt", {"\"017\""}, "15"},
        {7, "", "parseInt", {"\"019\""}, "19"},
        {7, "", "parseInt", {"\"12abc\""}, "12"},
        {7, "", "parseInt", {"\"abc\""}, "NaN"},
        {7, "", "parseInt", {"\"0x1F\"", "16"}, "31"},
        {7, "", "parseInt", {"\"ff\"", "16"}, "255"},
        {7, "", "parseInt", {"\"0x1F\"", "10"}, "1"},  // the 0x is skipped whatever the radix
        {7, "", "parseInt", {"\"-0x1F\""}, "NaN"},     // a sign spoils the 0x
        {7, "", "parseInt", {"\" \\t-12.5\""}, "-12"},
        {7, "", "parseInt", {"\"z\"", "36"}, "35"},
        {7, "", "parseInt", {"\"12\"", "1"}, "NaN"},
        {7, "", "parseInt", {"\"12\"", "37"}, "NaN"},
        {7, "", "parseInt", {"\"123456789012\""}, "123456789012"},  // no 32-bit wrap
        {7, "", "parseInt", {"17.9"}, "17"},
        {5, "", "parseInt", {"\"08\""}, "8"},
        {7, "", "parseInt", {}, "undefined"},
        {7, "", "parseFloat", {"\"3.5abc\""}, "3.5"},
        {7, "", "parseFloat", {"\" .5\""}, "0.5"},
        {7, "", "parseFloat", {"\"-1e3\""}, "-1000"},
        {7, "", "parseFloat", {"\"abc\""}, "NaN"},
        {7, "", "parseFloat", {}, "undefined"},
        {7, "", "trace", {"1"}, "undefined"},  // only the trace opcode prints
    });
}

TEST_F(GlobalFunctions, EscapeAndUnescapeByVersion) {
    expectTraces({
        {7, "", "escape", {"\" \""}, "%20"},
        {7, "", "escape", {"\"a-b_c.D9\""}, "a%2Db%5Fc%2ED9"},
        {6, "", "escape", {"\"\xC3\xA4\""}, "%C3%A4"},  // UTF-8 bytes from version 6
        {5, "", "escape", {"\"\\xE4\""}, "%E4"},        // code-page bytes before
        {7, "", "escape", {"null"}, "null"},
        {7, "", "escape", {}, "undefined"},
        {7, "", "unescape", {"\"%41%62\""}, "Ab"},
        {7, "", "unescape", {"\"%zz1\""}, "z1"},  // a bad first digit drops one character more
        {7, "", "unescape", {"\"%4z1\""}, "1"},   // a bad second digit drops two
        {7, "", "unescape", {"\"x%4\""}, "x"},
        {7, "", "unescape", {"\"x%\""}, "x"},
        {6, "", "unescape", {"\"%C3%A4\""}, "\xC3\xA4"},
        {5, "", "unescape", {"\"%E4\""}, "\xE4"},
        {7, "", "unescape", {}, "undefined"},
    });
}

TEST_F(GlobalFunctions, UnescapeCopiesUtf8SequencesFromVersion6) {
    // A version 5 string holds the code-page bytes C3 % 4 1. Version 6 code takes C3 as the
    // lead of a two-byte sequence and copies "%" with it; version 5 code decodes %41.
    run(R"(push "s", "\xC3%41" setVariable)", 5);
    constexpr const char* kUnescapeS = R"(push "s" getVariable push 1, "unescape" callFunction trace)";
    EXPECT_EQ(run(kUnescapeS, 6), "\xC3\xA5" "41");
    EXPECT_EQ(run(kUnescapeS, 5), "\xC3" "A");
}

}  // namespace
}  // namespace vexa::test
