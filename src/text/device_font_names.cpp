/*
 * Resolves a movie's device font name to a family that can be drawn. deviceFamilyFor converts the
 * name to UTF-8 and maps the generic names. It then takes the first item of a comma-separated list
 * that deviceFamilyInstalled accepts, falling back by language code or by the double-byte flag.
 * installedStandIn and deviceFamilyInstalled ask the system first and then consult a fixed table
 * that maps known families to installed metric-compatible ones.
 */
#include "text/device_font_names.h"

#include "base/case_compare.h"
#include "platform/system_fonts.h"
#include "script/values/code_page.h"

namespace vexa {

namespace {

// List items longer than this many bytes are cut to this length before they are looked up.
constexpr size_t kListItemLimit = 31;

// Family names as UTF-8.
constexpr std::string_view kUiGothic = "MS UI Gothic";
constexpr std::string_view kPGothicWide = "\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF";
constexpr std::string_view kGothicWide = "\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF";
constexpr std::string_view kPMinchoWide = "\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE6\x98\x8E\xE6\x9C\x9D";
constexpr std::string_view kPGothic = "MS P\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF";

// The Japanese generic names, in Shift-JIS and in UTF-8 bytes.
constexpr std::string_view kGothicSjis = "_\x83\x53\x83\x56\x83\x62\x83\x4E";
constexpr std::string_view kGothicUtf8 = "_\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF";
constexpr std::string_view kFixedSjis = "_\x93\x99\x95\x9D";
constexpr std::string_view kFixedUtf8 = "_\xE7\xAD\x89\xE5\xB9\x85";
constexpr std::string_view kMinchoSjis = "_\x96\xBE\x92\xA9";
constexpr std::string_view kMinchoUtf8 = "_\xE6\x98\x8E\xE6\x9C\x9D";

constexpr std::string_view kSans = "Liberation Sans";
constexpr std::string_view kSerif = "Liberation Serif";
constexpr std::string_view kMono = "Liberation Mono";
constexpr std::string_view kCjk = "WenQuanYi Micro Hei";

struct StandIn {
    std::string_view family;
    std::string_view installed;
};
// Matched against the family with ASCII case folding; the first matching entry wins.
constexpr StandIn kStandIns[] = {
    {"Arial", kSans},           {"Helvetica", kSans},      {"Times New Roman", kSerif}, {"Times", kSerif},
    {"Courier New", kMono},     {"Courier", kMono},        {kUiGothic, kCjk},          {kPGothicWide, kCjk},
    {kGothicWide, kCjk},        {kPMinchoWide, kCjk},      {kPGothic, kCjk},           {"Batang", kCjk},
};

std::string uiGothicOrPGothic(std::string_view pGothic) {
    return std::string(deviceFamilyInstalled(kUiGothic) ? kUiGothic : pGothic);
}

// The whole-name mapping of the generic names; other names pass unchanged.
std::string genericMapped(std::string_view bytes, std::string_view utf8) {
    // The ASCII generic names are compared without case on the converted name, and each maps to a
    // whole family name rather than to a list.
    if (asciiEqualNoCase(utf8, "_sans")) return "Arial";
    if (asciiEqualNoCase(utf8, "_serif")) return "Times New Roman";
    if (asciiEqualNoCase(utf8, "_typewriter")) return "Courier New";
    // The Japanese generic names are compared on the raw bytes, so either spelling matches
    // whatever the movie's version.
    if (bytes == kGothicSjis || bytes == kGothicUtf8) return uiGothicOrPGothic(kPGothicWide);
    if (bytes == kFixedSjis || bytes == kFixedUtf8) return std::string(kGothicWide);
    if (bytes == kMinchoSjis || bytes == kMinchoUtf8) return std::string(kPMinchoWide);
    return std::string(utf8);
}

std::string_view trimSpaces(std::string_view item) {
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    return item;
}

}  // namespace

// A family the system has wins over the table. A family found in neither comes back unchanged, so
// the caller's own lookup decides.
std::string_view installedStandIn(std::string_view family) {
    if (systemFamilyInstalled(family)) return family;
    for (const StandIn& entry : kStandIns) {
        if (asciiEqualNoCase(family, entry.family)) return entry.installed;
    }
    return family;
}

bool deviceFamilyInstalled(std::string_view family) {
    if (family.empty()) return false;
    std::string_view standIn = installedStandIn(family);
    return systemFamilyInstalled(standIn);
}

std::string deviceFamilyFor(std::string_view name, int32_t version, uint8_t languageCode, bool doubleByte) {
    // Before version 6 the bytes are converted from the system code page, yet genericMapped still
    // receives the raw bytes for its byte comparisons.
    std::string utf8 = version >= 6 ? std::string(name) : codePageToUtf8(systemCodePage(), name);
    std::string mapped = genericMapped(name, utf8);
    std::string_view rest = mapped;
    std::string last;
    while (!rest.empty()) {
        size_t comma = rest.find(',');
        std::string_view item = trimSpaces(rest.substr(0, comma));
        // When no comma is left, rest becomes empty and the loop ends after this item; for
        // example, "Foo, Bar" tries "Foo" and then "Bar".
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        if (item.size() > kListItemLimit) item = item.substr(0, kListItemLimit);
        if (item.empty()) continue;
        if (deviceFamilyInstalled(item)) return std::string(item);
        // Remembers the last non-empty item that was not installed, which is the result for
        // version 6 and later when the language code matches no case.
        last = std::string(item);
    }
    if (version >= 6) {
        switch (languageCode) {
        case 1: return "Times New Roman";
        case 2: return uiGothicOrPGothic(kPGothic);
        case 3: return "Batang";
        case 4:
        case 5: return std::string(kUiGothic);
        default: return last;
        }
    }
    // Older movies ignore the language code, and the double-byte flag alone chooses between
    // uiGothicOrPGothic and the serif family.
    return doubleByte ? uiGothicOrPGothic(kPGothic) : "Times New Roman";
}

}  // namespace vexa
