// Conversions between 32-bit pixels (bytes blue, green, red, alpha) and color lanes, and
// the per-pixel blend both the scalar and the vector procedures use.
#pragma once

#include <cstdint>

#include "render/pixel_format_common.h"

namespace vexa {

inline uint32_t* pixels32(const RenderTarget& target, int32_t y, int32_t x) {
    return reinterpret_cast<uint32_t*>(targetRow(target, y)) + target.xOrigin + x;
}

// Shared by the scalar and vector tables.
void fillPattern32(const RenderTarget& target, int32_t y, int32_t x0, int32_t x1, const SolidPattern& pattern);
void storeTexels32(const RenderTarget& target, int32_t y, int32_t x, int32_t count, const uint32_t* texels);

inline uint64_t pixelToLanes(uint32_t p) {
    uint64_t v = p;
    return (v & 0xFF) | ((v & 0xFF00) << 8) | ((v & 0xFF0000) << 16) | ((v & 0xFF000000u) << 24);
}

inline uint32_t lanesToPixel(uint64_t lanes) {
    return static_cast<uint32_t>((lanes & 0xFF) | ((lanes >> 8) & 0xFF00) | ((lanes >> 16) & 0xFF0000) |
                                 ((lanes >> 24) & 0xFF000000u));
}

// src + ((256 - srcAlpha) * dst >> 8) with two channels per word.
inline uint32_t blendPixel32(uint32_t srcBlueRed, uint32_t srcGreenAlpha, uint32_t inverse, uint32_t dst) {
    uint32_t blueRed = srcBlueRed + ((((dst & 0x00FF00FFu) * inverse) >> 8) & 0x00FF00FFu);
    uint32_t greenAlpha = srcGreenAlpha + (((((dst >> 8) & 0x00FF00FFu) * inverse) >> 8) & 0x00FF00FFu);
    return blueRed | (greenAlpha << 8);
}

}  // namespace vexa
