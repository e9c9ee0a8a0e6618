// The bitmap the rasterizer draws into, and the per-format procedures that read and write
// its pixels as premultiplied colors.
#pragma once

#include <cstdint>

#include "render/geometry_types.h"

namespace vexa {

// Pixel formats by index: 0..3 palette (1, 2, 4, 8 bits), 4 16-bit 5-5-5, 5 16-bit 5-6-5,
// 6 24-bit, 7 and 8 32-bit bytes blue, green, red, alpha (premultiplied).
constexpr int32_t kPixelFormat32 = 7;
constexpr int32_t kPixelFormat32Alternate = 8;
constexpr int32_t kPixelFormatCount = 9;

// Palette targets: 256 entries of blue, green, red, spare, and the nearest-entry table
// indexed by ((red >> 4) << 8) | ((green >> 4) << 4) | (blue >> 4).
struct Palette {
    uint8_t entries[256][4];
    uint8_t inverse[4096];
};

struct RenderTarget {
    uint8_t* bits = nullptr;
    int32_t rowBytes = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool bottomUp = false;  // row 0 is the last row in memory
    int32_t format = kPixelFormat32;
    const Palette* palette = nullptr;
    int32_t xOrigin = 0;    // pixel offset of the target inside its bitmap
    int32_t yPhase = 0;     // added to the row for 4x4 patterns
};

uint8_t* targetRow(const RenderTarget& target, int32_t y);

// Colors travel as four 16-bit lanes (blue, green, red, alpha), premultiplied.
struct PixelFormatProcs {
    // Pixels [x, x + count) of row y to colors.
    void (*readSpan)(const RenderTarget& target, int32_t y, int32_t x, int32_t count, ChannelColor* out);
    // Colors to pixels [x, x + count) of row y.
    void (*writeSpan)(const RenderTarget& target, int32_t y, int32_t x, int32_t count, const ChannelColor* in);
    // One color into every pixel of [x0, x1).
    void (*fillSpan)(const RenderTarget& target, int32_t y, int32_t x0, int32_t x1, uint64_t lanes);
    // One color composed over every pixel of [x0, x1): dst = src + ((256 - srcAlpha) * dst >> 8).
    void (*blendSpan)(const RenderTarget& target, int32_t y, int32_t x0, int32_t x1, uint64_t lanes);
    uint64_t (*readPixel)(const RenderTarget& target, int32_t y, int32_t x);
    void (*writePixel)(const RenderTarget& target, int32_t y, int32_t x, uint64_t lanes);
};

// The procedures of a format, with or without the vector unit; null for formats that have
// none yet (nothing is drawn into them).
const PixelFormatProcs* pixelFormatProcs(int32_t format, bool vectorUnit);
// Whether this build has the 128-bit vector procedures.
bool vectorUnitAvailable();

// The 32-bit formats' vector procedures, for pixelFormatProcs.
const PixelFormatProcs* pixelFormat32VectorProcs();

}  // namespace vexa
