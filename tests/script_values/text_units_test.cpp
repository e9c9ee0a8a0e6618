#include "script/values/code_page.h"
#include "script/values/text_units.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexa {
namespace {

std::vector<uint16_t> utf8Units(std::string_view text) {
    std::vector<uint16_t> out(text.size() + 1);
    out.resize(decodeUtf8(text, out.data()));
    return out;
}

std::string utf8Of(const std::vector<uint16_t>& units) {
    std::string out(units.size() * 3, '\0');
    out.resize(encodeUtf8(units.data(), units.size(), out.data()));
    return out;
}

using Units = std::vector<uint16_t>;

TEST(Utf8, DecodesByLeadByteLength) {
    const struct {
        std::string text;
        Units units;
    } cases[] = {
        {"abc", {'a', 'b', 'c'}},
        {"\xC3\xA4", {0xE4}},                        // a-umlaut
        {"\xE2\x82\xAC", {0x20AC}},                  // euro sign
        {"\xED\xA0\x80", {0xD800}},                  // a lone surrogate passes through
        {"\xF0\x9F\x98\x80x", {'x'}},                // four-byte sequences give no unit
        {"\xF8\x80\x80\x80\x80y", {'y'}},            // nor do five-byte ones
        {"\xFC\x80\x80\x80\x80\x80z", {'z'}},        // nor six-byte ones
        {"\x80" "a\xBF", {0x80, 'a', 0xBF}},         // stray continuation bytes stand alone
        {"\xC3" "A", {0xC1}},                        // continuation bits are taken as they come
        {"ab\xE2\x82", {'a', 'b'}},                  // a sequence cut off by the end is dropped
        {std::string("ab\0cd", 5), {'a', 'b'}},      // a zero byte ends the text
        {std::string("a\xC3\0b", 4), {'a'}},         // a zero inside a sequence ends it too
        {"a\xC0\x80" "b", {'a'}},                    // so does an over-long zero
    };
    for (const auto& c : cases) EXPECT_EQ(utf8Units(c.text), c.units) << c.text;
}

TEST(Utf8, EncodesEveryUnitAndRoundTrips) {
    Units units = {'A', 0x7F, 0x80, 0x7FF, 0x800, 0xD800, 0xDFFF, 0xFFFF};
    std::string text = utf8Of(units);
    EXPECT_EQ(text, "A\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\xA0\x80\xED\xBF\xBF\xEF\xBF\xBF");
    EXPECT_EQ(utf8Units(text), units);
}

TEST(Utf8, CharacterCountFollowsLeadBytes) {
    EXPECT_EQ(utf8CharacterCount("a\xC3\xA4\xE2\x82\xAC"), 3u);
    EXPECT_EQ(utf8CharacterCount("\x80\x80"), 2u);
    EXPECT_EQ(utf8CharacterCount("\xF0\x9F\x98\x80"), 1u);
    EXPECT_EQ(utf8CharacterCount("\xE2"), 1u);  // cut off at the end: still one character
}

TEST(CodePage, SingleByteDefaultHasNoLeadBytes) {
    CodePage page;
    ASSERT_TRUE(loadCodePage("WINDOWS-1252", page));
    EXPECT_FALSE(page.hasLeadBytes);
    std::string text = "caf\xE9 \x80";
    Units units(text.size());
    units.resize(decodeCodePage(text, page, units.data()));
    EXPECT_EQ(units, (Units{'c', 'a', 'f', 0xE9, ' ', 0x80}));
    EXPECT_EQ(codePageToUtf8(page, text), "caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(utf8ToCodePage(page, "\xE2\x82\xAC\xE6\x97\xA5!"), "\x80?!");
}

TEST(CodePage, DoubleByteLeadAndTrailMakeOneUnit) {
    CodePage page;
    ASSERT_TRUE(loadCodePage("CP932", page));
    EXPECT_TRUE(page.hasLeadBytes);
    EXPECT_TRUE(page.leadByte[0x82]);
    EXPECT_FALSE(page.leadByte[0xA1]);  // half-width katakana is one byte
    std::string text = "A\x82\xA0\xB1\x82";  // a lead byte cut off at the end stays a unit
    Units units(text.size());
    units.resize(decodeCodePage(text, page, units.data()));
    EXPECT_EQ(units, (Units{'A', 0x82A0, 0xB1, 0x82}));
    char back[16];
    size_t n = encodeCodePage(units.data(), units.size(), back);
    EXPECT_EQ(std::string(back, n), text);
    EXPECT_EQ(codePageToUtf8(page, "\x82\xA0"), "\xE3\x81\x82");
}

TEST(CodePage, UnknownNamesAreRefused) {
    CodePage page;
    EXPECT_FALSE(loadCodePage("NO-SUCH-CODE-PAGE", page));
    EXPECT_FALSE(systemCodePage().name.empty());
}

}  // namespace
}  // namespace vexa
