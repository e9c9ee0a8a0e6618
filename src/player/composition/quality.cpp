/*
 * Converts between quality names, packed codes and the Quality struct. Names map to codes through
 * a fixed table, and qualityFromCode unpacks a code into level, auto and best. qualityCode packs
 * the other way, and qualityName reports a name from best and level alone.
 */
#include "player/composition/quality.h"

#include "base/case_compare.h"

namespace vexa::composition {

namespace {

constexpr int32_t kAutoBit = 0x8;
constexpr int32_t kBestBit = 0x10;

struct QualityEntry {
    const char* name;
    int32_t code;
};

// BEST is the best bit together with level HIGH.
constexpr QualityEntry kQualityNames[] = {
    {"LOW", 0}, {"MEDIUM", 1}, {"HIGH", 2}, {"AUTOLOW", 8}, {"AUTOMEDIUM", 9}, {"AUTOHIGH", 10}, {"BEST", 0x12},
};

}  // namespace

bool parseQualityName(std::string_view name, Quality& quality) {
    for (const QualityEntry& entry : kQualityNames) {
        if (asciiEqualNoCase(name, entry.name)) {
            quality = qualityFromCode(entry.code);
            return true;
        }
    }
    return false;
}

int32_t qualityCode(const Quality& quality) {
    // The level is masked to two bits, so a level of 5, for example, packs as 1.
    return (quality.level & 3) | (quality.autoQuality ? kAutoBit : 0) | (quality.best ? kBestBit : 0);
}

Quality qualityFromCode(int32_t code) {
    Quality quality;
    quality.level = code & 3;
    // A level of 3 in the low bits is clamped to HIGH. For example, code 0x0B gives HIGH with auto
    // set.
    if (quality.level > kQualityHigh) quality.level = kQualityHigh;
    quality.autoQuality = (code & kAutoBit) != 0;
    quality.best = (code & kBestBit) != 0;
    return quality;
}

const char* qualityName(const Quality& quality) {
    if (quality.best) return "BEST";
    switch (quality.level) {
    case kQualityLow: return "LOW";
    case kQualityMedium: return "MEDIUM";
    default: return "HIGH";
    }
}

}  // namespace vexa::composition
