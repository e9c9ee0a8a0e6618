// Escaping, variable text both ways and the query separator.
#include <gtest/gtest.h>

#include "script/values/url_encoding.h"

namespace vexa {
namespace {

// Lists each variable as [name=value] in order, so duplicates and empty values stay visible.
std::string listed(const std::vector<UrlVariable>& variables) {
    std::string out;
    for (const UrlVariable& v : variables) out += "[" + v.name + "=" + v.value + "]";
    return out;
}

TEST(UrlEncodingTest, Escape) {
    // With true a space becomes '+', with false "%20". Every byte other than letters and digits is
    // escaped, "-_.!~*'()" included, in upper-case hex, one escape per byte.
    EXPECT_EQ(urlEscape("a b&c", true), "a+b%26c");
    EXPECT_EQ(urlEscape("a b&c", false), "a%20b%26c");
    EXPECT_EQ(urlEscape("Az09-_.!~*'()+", false), "Az09%2D%5F%2E%21%7E%2A%27%28%29%2B");
    EXPECT_EQ(urlEscape("\xC3\xA9", true), "%C3%A9");
    // The string_view with length 2 is what carries the NUL; a plain literal would end before it.
    EXPECT_EQ(urlEscape(std::string_view("\0=", 2), true), "%00%3D");
}

TEST(UrlEncodingTest, Unescape) {
    // '+' stays '+' even with true. A bad escape is dropped up to and including its first non-hex
    // character: "x%zzy" loses "%z" to give "xzy", and "x%4Gy" loses "%4G".
    const std::pair<std::string, std::string> cases[] = {
        {"a%20b+c", "a b+c"}, {"%41%4a%4A", "AJJ"}, {"x%zzy", "xzy"}, {"x%4Gy", "xy"},
        {"x%4", "x"},         {"x%", "x"},         {"%", ""},
    };
    for (const auto& [text, plain] : cases) EXPECT_EQ(urlUnescape(text, true), plain) << text;
    // A lead byte takes its whole sequence with it, a "%" included.
    EXPECT_EQ(urlUnescape("\xE2%41B", true), "\xE2%41B");
    EXPECT_EQ(urlUnescape("\xE2%41B", false), "\xE2" "AB");
}

TEST(UrlEncodingTest, DecodeVariables) {
    // The bad-escape rule can swallow the '&': in "a=%4&b=2" the escape eats "%4&", so a's value
    // runs on as "b=2". Empty names are dropped, a name without '=' gets an empty value, and only
    // the first '=' splits. Escaped '=' and '&' decode after splitting, and duplicates are kept in
    // order.
    const std::pair<std::string, std::string> cases[] = {
        {"a=1&b=%41&c", "[a=1][b=A][c=]"},
        {"a=%4G&b=2", "[a=][b=2]"},
        {"a=%4&b=2", "[a=b=2]"},
        {"a=%&b=2", "[a=b=2]"},
        {"a=x%&b=2", "[a=xb=2]"},
        {"name=John+Smith&city=New%20York", "[name=John Smith][city=New York]"},
        {"=1&&b=2&", "[b=2]"},
        {"a=1=2&b", "[a=1=2][b=]"},
        {"a%3Db=c%26d", "[a=b=c&d]"},
        {"a=1&a=2", "[a=1][a=2]"},
        {"", ""},
        {"&&&", ""},
        {"x=\xC3\xA9", "[x=\xC3\xA9]"},
        {"x=%C3%A9", "[x=\xC3\xA9]"},
    };
    for (const auto& [text, decoded] : cases) EXPECT_EQ(listed(decodeUrlVariables(text, {})), decoded) << text;
}

TEST(UrlEncodingTest, DecodeVariablesInCodePages) {
    CodePage page;
    ASSERT_TRUE(loadCodePage("WINDOWS-1252", page));
    // Code-page text announced in the text itself: every byte is a character.
    VariableDecoding utf8Movie{true, false, &page};
    EXPECT_EQ(listed(decodeUrlVariables("useCodepage=TRUE&x=%E9\xE8", utf8Movie)),
              "[useCodepage=TRUE][x=\xC3\xA9\xC3\xA8]");
    // Without the announcement raw bytes stay, escapes give bytes.
    EXPECT_EQ(listed(decodeUrlVariables("x=%E9", utf8Movie)), "[x=\xE9]");
    // System.useCodepage makes each escaped byte a code-page character.
    VariableDecoding switched{true, true, &page};
    EXPECT_EQ(listed(decodeUrlVariables("x=%E9", switched)), "[x=\xC3\xA9]");
    // Movies before version 6 hold code-page text: nothing is converted.
    VariableDecoding legacy{false, true, &page};
    // With the first field false, nothing converts, even with the second field set and useCodepage
    // in the text.
    EXPECT_EQ(listed(decodeUrlVariables("useCodepage=true&x=%E9", legacy)), "[useCodepage=true][x=\xE9]");
}

TEST(UrlEncodingTest, EncodeVariablesAndSeparator) {
    // Pairs are joined by '&' with '+' for spaces and '&' and '=' escaped; an empty pair is still
    // written as "=".
    EXPECT_EQ(encodeUrlVariables({{"x", "1"}, {"y", "a b&c=d"}, {"", ""}}), "x=1&y=a+b%26c%3Dd&=");
    EXPECT_EQ(encodeUrlVariables({}), "");
    const std::vector<UrlVariable> pairs = {{"name", "J\xC3\xA9 & co"}, {"a=b", "%+"}};
    // Encoding then decoding gives back the same pairs, even with '=' in a name and "%+" as a
    // value.
    EXPECT_EQ(listed(decodeUrlVariables(encodeUrlVariables(pairs), {})), listed(pairs));
    // In these cases a URL holding '?', '&' or '=' gets '&', and any other text, the empty one
    // included, gets '?'.
    const std::pair<std::string, char> separators[] = {
        {"http://h/a.php", '?'}, {"http://h/a.php?", '&'}, {"http://h/a.php?x=1", '&'},
        {"http://h/a&b", '&'},   {"a=b", '&'},               {"", '?'},
    };
    for (const auto& [url, separator] : separators) EXPECT_EQ(querySeparator(url), separator) << url;
}

}  // namespace
}  // namespace vexa
