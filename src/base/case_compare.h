// ASCII-case-insensitive comparison: a-z fold to A-Z, every other byte compares exactly.
// Used for names, keys, URL schemes and header names.
#pragma once

#include <string_view>

namespace vexa {

constexpr unsigned char asciiUpper(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c; }

// Negative, zero or positive like strcmp, on the folded bytes; a shorter prefix sorts first.
int asciiCompareNoCase(std::string_view a, std::string_view b);
bool asciiEqualNoCase(std::string_view a, std::string_view b);
// True when text begins with prefix, ignoring ASCII case.
bool asciiStartsWithNoCase(std::string_view text, std::string_view prefix);

}  // namespace vexa
