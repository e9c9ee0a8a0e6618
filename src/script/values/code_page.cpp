/*
 * Converts legacy strings between a code page and UTF-8 through iconv, and builds a CodePage table
 * by probing iconv with each high byte on its own. systemCodePage picks the process-wide page
 * once, from VEXA_CODEPAGE or else windows-1252.
 */
#include "script/values/code_page.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>

#include "base/file_handles.h"

namespace vexa {
namespace {

constexpr const char* kDefaultCodePage = "WINDOWS-1252";

struct IconvTraits {
    using Handle = iconv_t;
    // iconv_open reports failure with (iconv_t)-1, so that is the empty handle.
    static Handle none() { return reinterpret_cast<iconv_t>(-1); }
    static int close(Handle descriptor) { return iconv_close(descriptor); }
};
// A conversion descriptor, closed when it goes.
using Converter = UniqueHandle<IconvTraits>;

// Converts with an iconv descriptor, replacing each byte that fails by '?'.
std::string convert(const char* to, const char* from, std::string_view text, bool fromUtf8) {
    std::string out;
    Converter converter(iconv_open(to, from));
    // When iconv cannot open the pair the text is returned unconverted.
    if (!converter) return std::string(text);
    iconv_t cd = converter.get();
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char buffer[256];
    while (inLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        size_t r = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<size_t>(dst - buffer));
        // E2BIG only means the buffer filled; its contents are already appended, so the loop just
        // continues. Any other error replaces the failing input with one '?'.
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            out.push_back('?');
            // Skip the byte that does not convert, with its continuation bytes for UTF-8.
            do {
                ++in;
                --inLeft;
            } while (fromUtf8 && inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80);
            // Resets the shift state so the skipped bytes leave no partial sequence behind.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

}  // namespace

bool loadCodePage(const char* name, CodePage& out) {
    Converter converter(iconv_open("UTF-16LE", name));
    if (!converter) return false;
    iconv_t cd = converter.get();
    CodePage page;
    page.name = name;
    // ASCII bytes map to themselves; byte 0 keeps the unit 0.
    for (int b = 1; b < 0x80; ++b) page.byteUnit[b] = static_cast<uint16_t>(b);
    // A lead byte is one that iconv reports as the start of an incomplete sequence.
    for (int b = 0x80; b <= 0xFF; ++b) {
        char single = static_cast<char>(b);
        char* in = &single;
        size_t inLeft = 1;
        char buffer[16];
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        // Resets the descriptor before each probe so no state from the previous byte carries over.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        size_t r = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        if (r == static_cast<size_t>(-1) && errno == EINVAL) {
            page.leadByte[b] = true;
            page.hasLeadBytes = true;
        } else if (r != static_cast<size_t>(-1) && dst - buffer == 2) {
            page.byteUnit[b] = static_cast<uint16_t>(static_cast<unsigned char>(buffer[0]) |
                                                     static_cast<unsigned char>(buffer[1]) << 8);
        }
    }
    out = page;
    return true;
}

const CodePage& systemCodePage() {
    // Built once on first call; later calls return the same table.
    static const CodePage page = [] {
        CodePage p;
        const char* wanted = std::getenv("VEXA_CODEPAGE");
        if (wanted && *wanted && loadCodePage(wanted, p)) return p;
        // Even when windows-1252 fails to load, the name is kept, so conversions try it and fall
        // back to returning text unchanged.
        if (!loadCodePage(kDefaultCodePage, p)) p.name = kDefaultCodePage;
        return p;
    }();
    return page;
}

std::string codePageToUtf8(const CodePage& page, std::string_view text) {
    return convert("UTF-8", page.name.c_str(), text, false);
}

std::string utf8ToCodePage(const CodePage& page, std::string_view text) {
    return convert(page.name.c_str(), "UTF-8", text, true);
}

}  // namespace vexa
