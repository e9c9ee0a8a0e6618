/*
 * Escapes and unescapes URL text, and reads and writes lists of name=value variables. readEscape
 * and plainLength each step over one escape or one plain character, so a multi-byte UTF-8 sequence
 * is copied whole. readPart builds names and values from those steps. decodeUrlVariables chooses
 * how bytes are read: as UTF-8, as code-page text converted to UTF-8 afterwards, or with only the
 * escaped bytes converted from the code page.
 */
#include "script/values/url_encoding.h"

#include "script/values/text_units.h"

namespace vexa {

namespace {

// Only ASCII letters and digits pass through urlEscape unchanged; every other byte, '.', '-' and
// '_' included, is escaped.
bool keptByEscape(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Decodes the escape whose "%" stands at i; returns the characters it takes and sets
// decoded when it gives a byte.
size_t readEscape(std::string_view text, size_t i, int& decoded) {
    const size_t n = text.size();
    const int high = i + 1 < n ? hexDigit(text[i + 1]) : -1;
    const int low = high >= 0 && i + 2 < n ? hexDigit(text[i + 2]) : -1;
    decoded = high >= 0 && low >= 0 ? high * 16 + low : -1;
    // A '%' without a valid high digit takes two characters and gives nothing, so in "%zz" only
    // "%z" is dropped. With a valid high digit it takes three: "%4g" is consumed whole with no
    // byte, while "%41" gives 0x41.
    const size_t taken = high < 0 ? 2 : 3;
    // Near the end the count is cut to what is left, so at least the '%' itself is always consumed
    // and the caller's loop moves on.
    return taken < n - i ? taken : n - i;
}

// The length of the plain character at i: a whole UTF-8 sequence with utf8, cut at the end.
size_t plainLength(std::string_view text, size_t i, bool utf8) {
    size_t length = utf8 ? utf8SequenceLength(static_cast<unsigned char>(text[i])) : 1;
    return length < text.size() - i ? length : text.size() - i;
}

bool saysUseCodepage(std::string_view text) {
    constexpr std::string_view kName = "usecodepage";
    constexpr std::string_view kTrue = "true";
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    auto matchesAt = [&](size_t at, std::string_view word) {
        if (at + word.size() > text.size()) return false;
        for (size_t k = 0; k < word.size(); ++k) {
            if (lower(text[at + k]) != word[k]) return false;
        }
        return true;
    };
    // Looks anywhere in the text for "usecodepage", then any one character, then "true", ignoring
    // ASCII case; for example "System.useCodepage=TRUE" matches, and so does "usecodepage:true".
    for (size_t at = 0; at + kName.size() + 1 + kTrue.size() <= text.size(); ++at) {
        if (matchesAt(at, kName) && matchesAt(at + kName.size() + 1, kTrue)) return true;
    }
    return false;
}

// Reads a name (stopping at "=" too) or a value from at; leaves at on the stop character.
std::string readPart(std::string_view text, size_t& at, bool name, bool utf8, const CodePage* escapedPage) {
    std::string out;
    while (at < text.size()) {
        const char c = text[at];
        if (c == '&' || (name && c == '=')) break;
        if (c == '+') {
            out += ' ';
            ++at;
        } else if (c == '%') {
            int decoded = -1;
            at += readEscape(text, at, decoded);
            // An escape that gives no byte adds nothing to the part.
            if (decoded < 0) continue;
            const std::string byte(1, static_cast<char>(decoded));
            // With an escaped page, each decoded byte is converted from the code page to UTF-8 on
            // its own; otherwise the raw byte is kept.
            out += escapedPage ? codePageToUtf8(*escapedPage, byte) : byte;
        } else {
            // Plain characters are copied unchanged, a whole UTF-8 sequence at a time when utf8 is
            // set, so a byte that a lead byte claims as part of its sequence is copied even when
            // it is '&', '=', '+' or '%'.
            const size_t length = plainLength(text, at, utf8);
            out.append(text.substr(at, length));
            at += length;
        }
    }
    return out;
}

}  // namespace

std::string urlEscape(std::string_view text, bool formEncoding) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (keptByEscape(byte)) {
            out += c;
        } else if (formEncoding && c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

std::string urlUnescape(std::string_view text, bool utf8) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '%') {
            int decoded = -1;
            i += readEscape(text, i, decoded);
            if (decoded >= 0) out += static_cast<char>(decoded);
            continue;
        }
        const size_t length = plainLength(text, i, utf8);
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

std::vector<UrlVariable> decodeUrlVariables(std::string_view text, const VariableDecoding& decoding) {
    // Conversion needs both a code page and UTF-8 decoding; without either, bytes are kept as they
    // come.
    const bool convert = decoding.page && decoding.utf8;
    // When the text itself says useCodepage is true, it is read byte by byte, and each finished
    // name and value is converted from the code page afterwards.
    const bool codePageText = convert && saysUseCodepage(text);
    // Escaped bytes are code-page characters under System.useCodepage.
    const CodePage* escapedPage = convert && !codePageText && decoding.useCodepage ? decoding.page : nullptr;
    const bool utf8 = decoding.utf8 && !codePageText;
    std::vector<UrlVariable> out;
    size_t at = 0;
    while (at < text.size()) {
        UrlVariable variable;
        variable.name = readPart(text, at, true, utf8, escapedPage);
        // A name with no '=' after it gets an empty value.
        if (at < text.size() && text[at] == '=') {
            ++at;
            variable.value = readPart(text, at, false, utf8, escapedPage);
        }
        if (at < text.size()) ++at;  // the "&"
        // Empty names, as from "&&" or "=x", are skipped together with their values.
        if (variable.name.empty()) continue;
        if (codePageText) {
            variable.name = codePageToUtf8(*decoding.page, variable.name);
            variable.value = codePageToUtf8(*decoding.page, variable.value);
        }
        out.push_back(std::move(variable));
    }
    return out;
}

std::string encodeUrlVariables(const std::vector<UrlVariable>& variables) {
    std::string out;
    for (const UrlVariable& variable : variables) {
        // Pairs are joined with '&', and each side is escaped with spaces as '+', so a variable
        // with an empty value still gives "name=".
        if (!out.empty()) out += '&';
        out += urlEscape(variable.name, true);
        out += '=';
        out += urlEscape(variable.value, true);
    }
    return out;
}

char querySeparator(std::string_view url) {
    // A URL that already holds '&', '=' or '?' anywhere gets '&', otherwise '?': "a.php" gives
    // '?', and "a.php?x=1" gives '&'.
    return url.find_last_of("&=?") == std::string_view::npos ? '?' : '&';
}

}  // namespace vexa
