// Rendering quality: the names the command line and scripts use, their codes (bits 0-1
// the level, bit 3 automatic switching, bit 4 best), and what a level asks of the
// rasterizer.
#pragma once

#include <cstdint>
#include <string_view>

namespace vexa::composition {

constexpr int32_t kQualityLow = 0;
constexpr int32_t kQualityMedium = 1;
constexpr int32_t kQualityHigh = 2;

struct Quality {
    int32_t level = kQualityHigh;
    bool autoQuality = false;
    bool best = false;
};

// LOW, MEDIUM, HIGH, AUTOLOW, AUTOMEDIUM, AUTOHIGH and BEST, without regard to ASCII case.
// False (and quality unchanged) for any other name.
bool parseQualityName(std::string_view name, Quality& quality);

int32_t qualityCode(const Quality& quality);
Quality qualityFromCode(int32_t code);

// "LOW", "MEDIUM", "HIGH" or "BEST"; the automatic flag is not reported.
const char* qualityName(const Quality& quality);

// 1, 2 or 4 sub-pixels per pixel and axis.
constexpr int32_t samplingFactorFor(int32_t level) { return level <= 0 ? 1 : (level == 1 ? 2 : 4); }

}  // namespace vexa::composition
