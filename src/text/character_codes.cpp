/*
 * Turns code-table codes into UTF-16 through a code page, which is Shift-JIS when asked for and
 * loadable and the system code page otherwise. appendCodeBytes splits a code into its bytes,
 * codeBytesToUtf16 converts bytes by way of UTF-8, and unicodeOfCode chains the two for one code.
 */
#include "text/character_codes.h"

#include <vector>

#include "script/values/code_page.h"
#include "script/values/text_units.h"

namespace vexa {

namespace {

const CodePage& shiftJisPage() {
    // Loaded once on first use, trying CP932 and then SHIFT_JIS; when neither loads, the name
    // stays empty and codeBytesToUtf16 uses the system page.
    static const CodePage page = [] {
        CodePage loaded;
        if (!loadCodePage("CP932", loaded)) loadCodePage("SHIFT_JIS", loaded);
        return loaded;
    }();
    return page;
}

}  // namespace

std::u16string codeBytesToUtf16(std::string_view bytes, bool shiftJis) {
    const CodePage& page = shiftJis && !shiftJisPage().name.empty() ? shiftJisPage() : systemCodePage();
    std::string utf8 = codePageToUtf8(page, bytes);
    // Sized to the UTF-8 byte count plus one; only the count that decodeUtf8 reports is kept.
    std::vector<uint16_t> units(utf8.size() + 1);
    size_t count = decodeUtf8(utf8, units.data());
    return std::u16string(units.begin(), units.begin() + static_cast<std::ptrdiff_t>(count));
}

void appendCodeBytes(std::string& bytes, uint16_t code) {
    if (code > 0xFF) bytes.push_back(static_cast<char>(code >> 8));
    bytes.push_back(static_cast<char>(code & 0xFF));
}

uint16_t unicodeOfCode(uint16_t code, bool wideCodes, bool shiftJis) {
    // ASCII codes, and wide codes of fonts that are not Shift-JIS, pass through unchanged. A code
    // that decodes to nothing gives 0, and when it decodes to several units only the first is
    // kept.
    if ((wideCodes && !shiftJis) || code < 0x80) return code;
    std::string bytes;
    appendCodeBytes(bytes, code);
    std::u16string units = codeBytesToUtf16(bytes, shiftJis);
    return units.empty() ? 0 : units[0];
}

}  // namespace vexa
