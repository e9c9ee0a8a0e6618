// Parses URLs and URL-encoded variable text made from the fuzz bytes: kinds, ports,
// resolution against a base, local paths, and variable text decoded under every mode.
// Nothing may crash; variables encoded and decoded again must come back unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "movie/parsed_url.h"
#include "script/values/url_encoding.h"

namespace {

using namespace vexa;

// Most bytes become characters that matter to URLs, so random input reaches the parsers'
// branches; the rest pass unchanged.
std::string urlText(const uint8_t* data, size_t size) {
    static const char kAlphabet[] = "/\\:%?&=+.@[]#|hHfFtTpPsSlLoOcCaAmMrRi0123456789eE ./:/%&=";
    std::string out;
    out.reserve(size);
    for (size_t i = 0; i < size; ++i) {
        const uint8_t byte = data[i];
        out += byte < 0xC0 ? kAlphabet[byte % (sizeof(kAlphabet) - 1)] : static_cast<char>(byte);
    }
    return out;
}

void checkRoundTrip(const std::string& text) {
    std::vector<UrlVariable> pairs;
    for (size_t at = 0; at < text.size(); at += 7) {
        std::string name = text.substr(at, 3);
        if (name.empty()) continue;
        pairs.push_back(UrlVariable{name, at + 3 < text.size() ? text.substr(at + 3, 4) : std::string()});
    }
    const std::vector<UrlVariable> back = decodeUrlVariables(encodeUrlVariables(pairs), VariableDecoding{false});
    if (back.size() != pairs.size()) std::abort();
    for (size_t i = 0; i < back.size(); ++i) {
        if (back[i].name != pairs[i].name || back[i].value != pairs[i].value) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t split = size > 1 ? data[0] % size : 0;
    const std::string base = urlText(data + 1, split > 0 ? split - 1 : 0);
    const std::string text = urlText(data + (split > 0 ? split : 1), size - (split > 0 ? split : 1));
    for (const std::string& url : {text, resolveUrl(base, text)}) {
        ParsedUrl parsed = parseUrl(url);
        (void)isAbsoluteUrl(parsed);
        std::string path;
        if (localFilePath(parsed, path) && (path.empty() || path.find('\0') != std::string::npos)) std::abort();
        if (parsed.kind == UrlKind::web && parsed.valid && (parsed.port < 1 || parsed.port > 65535)) std::abort();
    }
    static CodePage page;
    static const bool pageLoaded = loadCodePage("WINDOWS-1252", page);
    for (int mode = 0; mode < 4; ++mode) {
        VariableDecoding decoding{(mode & 1) != 0, (mode & 2) != 0, pageLoaded ? &page : nullptr};
        for (const UrlVariable& variable : decodeUrlVariables(text, decoding)) {
            if (variable.name.empty()) std::abort();
        }
    }
    (void)urlUnescape(text, true);
    checkRoundTrip(text);
    return 0;
}
