// URL encoding of text and of variable lists: the escapes of escape/unescape, the
// name=value&... form that variables travel in, and the separator that joins a query to a
// URL.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "script/values/code_page.h"

namespace vexa {

// Keeps 0-9, A-Z and a-z, writes every other byte as "%" and two uppercase hexadecimal
// digits; with formEncoding a space becomes "+".
std::string urlEscape(std::string_view text, bool formEncoding);

// Decodes "%" escapes: a bad first digit drops the "%" with one following character, a
// bad second digit with two. With utf8 a lead byte's whole sequence is copied as it is.
std::string urlUnescape(std::string_view text, bool utf8);

struct UrlVariable {
    std::string name;
    std::string value;
};

// How decoded variable text turns into script text.
struct VariableDecoding {
    bool utf8 = true;                  // the movie's strings are UTF-8 (version 6 and later)
    bool useCodepage = false;          // the System.useCodepage switch
    const CodePage* page = nullptr;    // the system code page; needed by the two above
};

// Splits name=value pairs at "&": "+" is a space, escapes are decoded, a pair without "="
// has the empty value and an empty name is skipped. An escape cut short by a bad digit
// swallows the characters in its place, an "&" included. A text that says
// "useCodepage=true" is taken as code-page text.
std::vector<UrlVariable> decodeUrlVariables(std::string_view text, const VariableDecoding& decoding);

// name=value pairs, both form-encoded, joined by "&".
std::string encodeUrlVariables(const std::vector<UrlVariable>& variables);

// The character that joins a query to url: "&" when url already holds "&", "=" or "?",
// else "?".
char querySeparator(std::string_view url);

}  // namespace vexa
