/*
 * Compares two byte views, tests their equality and tests a prefix, with ASCII letters folded to
 * upper case.
 */
#include "base/case_compare.h"

namespace vexa {

int asciiCompareNoCase(std::string_view a, std::string_view b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        // Bytes are read as unsigned, so values above 127 sort after every ASCII letter.
        int x = asciiUpper(static_cast<unsigned char>(a[i]));
        int y = asciiUpper(static_cast<unsigned char>(b[i]));
        if (x != y) return x - y;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool asciiEqualNoCase(std::string_view a, std::string_view b) {
    // Checking the sizes first skips the loop for views of different length.
    return a.size() == b.size() && asciiCompareNoCase(a, b) == 0;
}

bool asciiStartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && asciiCompareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

}  // namespace vexa
