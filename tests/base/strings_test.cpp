/*
 * These tests check formatText's directives and how it handles unknown directives and missing
 * arguments, ByteString growth under repeated appends, and ASCII-only case-insensitive equality,
 * ordering and prefix tests.
 */
#include "base/byte_string.h"
#include "base/case_compare.h"

#include <gtest/gtest.h>

namespace vexa {
namespace {

TEST(ByteString, FormatterDirectives) {
    EXPECT_EQ(formatText("%s=%d", "width", 550), "width=550");
    // %2 pads numbers to at least two digits, leaving 123 whole; %3 cuts strings to three
    // characters, so Monday becomes Mon.
    EXPECT_EQ(formatText("%2:%2:%2", 7, 30, 123), "07:30:123");
    EXPECT_EQ(formatText("%3 %3", "Monday", "Tu"), "Mon Tu");
    EXPECT_EQ(formatText("[%c]", 'x'), "[x]");
    EXPECT_EQ(formatText("%b%b", true, false), "tf");
    EXPECT_EQ(formatText("%d", -42), "-42");
    // The sign comes before the zero padding: -5 prints as -05.
    EXPECT_EQ(formatText("%2", -5), "-05");
}

TEST(ByteString, UnknownDirectiveIsDroppedWithoutConsumingAnArgument) {
    EXPECT_EQ(formatText("a%qb%d", 5), "ab5");
    // The second % of %% is itself an unknown directive, so both are dropped and no literal
    // percent sign appears.
    EXPECT_EQ(formatText("100%% %s", "done"), "100 done");
    EXPECT_EQ(formatText("end%"), "end");
    EXPECT_EQ(formatText("%d %d", 1), "1 ");  // a missing argument prints nothing
}

TEST(ByteString, AppendsGrow) {
    ByteString s;
    // One thousand appends force the buffer to grow many times; checking both ends shows that
    // nothing was lost across the moves.
    for (int i = 0; i < 1000; ++i) s.format("%d,", i);
    EXPECT_EQ(s.view().substr(0, 6), "0,1,2,");
    EXPECT_EQ(s.view().substr(s.size() - 4), "999,");
}

TEST(CaseCompare, FoldsOnlyAsciiLetters) {
    EXPECT_TRUE(asciiEqualNoCase("Content-Type", "CONTENT-TYPE"));
    EXPECT_FALSE(asciiEqualNoCase("abc", "abd"));
    EXPECT_FALSE(asciiEqualNoCase("abc", "ab"));
    // Bytes outside a-z compare exactly: e-acute in two cases and '[' vs '{' differ.
    EXPECT_FALSE(asciiEqualNoCase("\xe9", "\xc9"));
    EXPECT_FALSE(asciiEqualNoCase("[", "{"));
    EXPECT_LT(asciiCompareNoCase("apple", "BANANA"), 0);
    EXPECT_GT(asciiCompareNoCase("b", "A"), 0);
    // When one string is a prefix of the other, the shorter one sorts first.
    EXPECT_LT(asciiCompareNoCase("ab", "ABC"), 0);
    // '_' (0x5F) sorts after folded letters, as it would against upper case.
    EXPECT_GT(asciiCompareNoCase("_", "z"), 0);
    EXPECT_TRUE(asciiStartsWithNoCase("HTTP://host", "http:"));
}

}  // namespace
}  // namespace vexa
