// Shared pieces of the per-format procedures: the byte limit of a channel, and the fill,
// blend and one-pixel procedures of formats that reduce colors when writing (they go
// through the format's span writer so dithering stays in step).
#pragma once

#include <cstdint>

#include "render/paint.h"
#include "render/render_target.h"

namespace vexa {

using ReadSpanFn = void (*)(const RenderTarget&, int32_t, int32_t, int32_t, ChannelColor*);
using WriteSpanFn = void (*)(const RenderTarget&, int32_t, int32_t, int32_t, const ChannelColor*);

// A channel limited to 0..255 (only malformed colors exceed it).
inline uint32_t channelByte(uint32_t c) { return c > 255 ? 255 : c; }

// Whether bit (row, column) of a 4x4 pattern is set at pixel (x, y) of the target.
inline bool patternBit(const RenderTarget& target, uint16_t mask, int32_t x, int32_t y) {
    int32_t bit = (((y + target.yPhase) & 3) << 2) | ((x + target.xOrigin) & 3);
    return (mask >> bit) & 1;
}

void fillByWriting(WriteSpanFn write, const RenderTarget& target, int32_t y, int32_t x0, int32_t x1, uint64_t lanes);
void blendByReadingAndWriting(ReadSpanFn read, WriteSpanFn write, const RenderTarget& target, int32_t y, int32_t x0,
                              int32_t x1, uint64_t lanes);
uint64_t readOnePixel(ReadSpanFn read, const RenderTarget& target, int32_t y, int32_t x);
void writeOnePixel(WriteSpanFn write, const RenderTarget& target, int32_t y, int32_t x, uint64_t lanes);

}  // namespace vexa
