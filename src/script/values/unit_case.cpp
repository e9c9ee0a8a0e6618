#include "script/values/unit_case.h"

#include <algorithm>
#include <iterator>

namespace vexa {
namespace {

// The units first, first + stride ... last map to unit + delta.
struct CaseRun {
    uint16_t first;
    uint16_t last;
    int32_t delta;
    uint16_t stride;
};

#include "script/values/case_tables.inc"

template <size_t N>
uint16_t mapThrough(const CaseRun (&runs)[N], uint16_t unit) {
    const CaseRun* run = std::upper_bound(std::begin(runs), std::end(runs), unit,
                                          [](uint16_t u, const CaseRun& r) { return u < r.first; });
    if (run == std::begin(runs)) return unit;
    --run;
    if (unit > run->last || (unit - run->first) % run->stride != 0) return unit;
    return static_cast<uint16_t>(unit + run->delta);
}

// A single-byte character of the code page through its Unicode unit, back to the byte
// that stands for the mapped unit; unchanged when there is none.
uint16_t mapLegacy(uint16_t unit, const CodePage& page, uint16_t (*map)(uint16_t)) {
    if (unit < 0x80) return map(unit);
    if (unit > 0xFF || page.byteUnit[unit] == 0) return unit;
    const uint16_t mapped = map(page.byteUnit[unit]);
    if (mapped == page.byteUnit[unit]) return unit;
    for (int b = 0x80; b <= 0xFF; ++b) {
        if (page.byteUnit[b] == mapped) return static_cast<uint16_t>(b);
    }
    return unit;
}

}  // namespace

uint16_t upperCaseUnit(uint16_t unit) {
    if (unit < 0x80) return unit >= 'a' && unit <= 'z' ? static_cast<uint16_t>(unit - 32) : unit;
    return mapThrough(kUpperRuns, unit);
}

uint16_t lowerCaseUnit(uint16_t unit) {
    if (unit < 0x80) return unit >= 'A' && unit <= 'Z' ? static_cast<uint16_t>(unit + 32) : unit;
    return mapThrough(kLowerRuns, unit);
}

uint16_t upperCaseLegacyUnit(uint16_t unit, const CodePage& page) { return mapLegacy(unit, page, upperCaseUnit); }

uint16_t lowerCaseLegacyUnit(uint16_t unit, const CodePage& page) { return mapLegacy(unit, page, lowerCaseUnit); }

}  // namespace vexa
