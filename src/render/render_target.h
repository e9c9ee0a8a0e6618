// The bitmap the rasterizer draws into, and the per-format procedures that read and write
// its pixels as premultiplied colors.
#pragma once

#include <cstdint>

#include "base/geometry_types.h"

namespace vexa {

// Pixel formats by index: 0..3 palette (1, 2, 4, 8 bits), 4 16-bit 5-5-5, 5 16-bit 5-6-5,
// 6 24-bit, 7 and 8 32-bit bytes blue, green, red, alpha (premultiplied).
constexpr int32_t kPixelFormat1Bit = 0;
constexpr int32_t kPixelFormat2Bit = 1;
constexpr int32_t kPixelFormat4Bit = 2;
constexpr int32_t kPixelFormat8Bit = 3;
constexpr int32_t kPixelFormat555 = 4;
constexpr int32_t kPixelFormat565 = 5;
constexpr int32_t kPixelFormat24 = 6;
constexpr int32_t kPixelFormat32 = 7;
constexpr int32_t kPixelFormat32Alternate = 8;
constexpr int32_t kPixelFormatCount = 9;

constexpr bool isPaletteFormat(int32_t format) { return format >= kPixelFormat1Bit && format <= kPixelFormat8Bit; }
// Bits per pixel of a format (0 for an unknown one).
constexpr int32_t bitsPerPixel(int32_t format) {
    constexpr int32_t bits[kPixelFormatCount] = {1, 2, 4, 8, 16, 16, 24, 32, 32};
    return format >= 0 && format < kPixelFormatCount ? bits[format] : 0;
}

// Palette targets: 256 entries of blue, green, red, spare, and the nearest-entry table
// indexed by ((red >> 4) << 8) | ((green >> 4) << 4) | (blue >> 4). Reading a palette
// target takes alpha from the spare byte.
struct Palette {
    uint8_t entries[256][4];
    uint8_t inverse[4096];
};

// Dither modes of the rasterizer.
constexpr int32_t kDitherNone = 0;
constexpr int32_t kDitherOrdered = 1;
constexpr int32_t kDitherDiffusion = 2;

// Error diffusion on palette targets: carried errors (blue, green, red) of the row being
// written and of the row below, swapped when the row changes.
struct ErrorDiffusion {
    int32_t* current = nullptr;  // 3 * (width + 2) sums; pixel x at 3 * (x + 1)
    int32_t* below = nullptr;
    int32_t width = 0;
    int32_t row = INT32_MIN;     // the row current belongs to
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
    // How colors are reduced when written to palette and 16-bit pixels; set by the
    // rasterizer for its render. diffusion is used by palette targets in mode 2 (without
    // it they write the nearest entry).
    int32_t ditherMode = kDitherNone;
    ErrorDiffusion* diffusion = nullptr;
};

uint8_t* targetRow(const RenderTarget& target, int32_t y);

// A solid color as target pixel values: value a where the 4x4 mask has a bit set, b
// elsewhere. Bit 4 * row + column, row (y + yPhase) & 3, column (x + xOrigin) & 3.
struct SolidPattern {
    uint32_t a = 0;
    uint32_t b = 0;
    uint16_t mask = 0xFFFF;
};

// Colors travel as four 16-bit lanes (blue, green, red, alpha), premultiplied.
struct PixelFormatProcs {
    // Pixels [x, x + count) of row y to colors.
    void (*readSpan)(const RenderTarget& target, int32_t y, int32_t x, int32_t count, ChannelColor* out);
    // Colors to pixels [x, x + count) of row y.
    void (*writeSpan)(const RenderTarget& target, int32_t y, int32_t x, int32_t count, const ChannelColor* in);
    // One color into every pixel of [x0, x1), reduced as writeSpan reduces it.
    void (*fillSpan)(const RenderTarget& target, int32_t y, int32_t x0, int32_t x1, uint64_t lanes);
    // One color composed over every pixel of [x0, x1): dst = src + ((256 - srcAlpha) * dst >> 8).
    void (*blendSpan)(const RenderTarget& target, int32_t y, int32_t x0, int32_t x1, uint64_t lanes);
    uint64_t (*readPixel)(const RenderTarget& target, int32_t y, int32_t x);
    void (*writePixel)(const RenderTarget& target, int32_t y, int32_t x, uint64_t lanes);
    // A solid paint's pattern tiled over [x0, x1).
    void (*fillPattern)(const RenderTarget& target, int32_t y, int32_t x0, int32_t x1, const SolidPattern& pattern);
    // Premultiplied 32-bit texels (bytes blue, green, red, alpha) stored without dithering,
    // the bitmap fast copy; null for formats that have none.
    void (*storeTexels)(const RenderTarget& target, int32_t y, int32_t x, int32_t count, const uint32_t* texels);
};

// The procedures of a format, with or without the vector unit; null for an unknown format.
const PixelFormatProcs* pixelFormatProcs(int32_t format, bool vectorUnit);
// Whether this build has the 128-bit vector procedures.
bool vectorUnitAvailable();

// Per-format tables, for pixelFormatProcs.
const PixelFormatProcs* pixelFormat32Procs();
const PixelFormatProcs* pixelFormat32VectorProcs();
const PixelFormatProcs* pixelFormat24Procs();
const PixelFormatProcs* pixelFormat16Procs(int32_t format, bool vectorUnit);
const PixelFormatProcs* pixelFormatPaletteProcs(int32_t format);

}  // namespace vexa
