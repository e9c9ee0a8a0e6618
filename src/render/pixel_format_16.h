// 16-bit pixels: 5-5-5 (red bits 10-14, green 5-9, blue 0-4) and 5-6-5 (red 11-15,
// green 5-10, blue 0-4). The reductions both the scalar and the vector writers use.
#pragma once

#include <cstdint>

#include "render/dither.h"
#include "render/pixel_format_common.h"

namespace vexa {

// A 5-bit value read back: 0 stays 0, else 8 * v + 7.
inline uint32_t expand5(uint32_t v) { return v ? (v << 3) | 7 : 0; }
// A 6-bit value read back: 0 stays 0, else (v << 2) | 3.
inline uint32_t expand6(uint32_t v) { return v ? (v << 2) | 3 : 0; }

// One channel reduced to bits (5 or 6) with d added first, saturating at the maximum.
inline uint32_t reduceChannel(uint32_t c, uint32_t d, int32_t bits) {
    uint32_t v = (channelByte(c) + d) >> (8 - bits);
    uint32_t top = (1u << bits) - 1;
    return v > top ? top : v;
}

inline uint16_t encode555(uint32_t r, uint32_t g, uint32_t b, uint32_t d) {
    return static_cast<uint16_t>((reduceChannel(r, d, 5) << 10) | (reduceChannel(g, d, 5) << 5) | reduceChannel(b, d, 5));
}
inline uint16_t encode565(uint32_t r, uint32_t g, uint32_t b, uint32_t d) {
    return static_cast<uint16_t>((reduceChannel(r, d, 5) << 11) | (reduceChannel(g, d, 6) << 5) | reduceChannel(b, d, 5));
}

// The dither value added at pixel x of row y (0 without dithering).
inline uint32_t dither16At(const RenderTarget& target, int32_t x, int32_t y) {
    if (target.ditherMode == kDitherNone) return 0;
    return kDither4[(((y + target.yPhase) & 3) << 2) | ((x + target.xOrigin) & 3)];
}

inline uint16_t* pixels16(const RenderTarget& target, int32_t y, int32_t x) {
    return reinterpret_cast<uint16_t*>(targetRow(target, y)) + target.xOrigin + x;
}

#if defined(__SSE2__)
// Vector forms of the writers: four pixels per step, the same reductions.
void writeSpan555Vector(const RenderTarget& target, int32_t y, int32_t x, int32_t count, const ChannelColor* in);
void writeSpan565Vector(const RenderTarget& target, int32_t y, int32_t x, int32_t count, const ChannelColor* in);
#endif

}  // namespace vexa
