// A Paint is one fill or line style of a drawn instance: its color or fill description,
// its stacking order, and the procedures the rasterizer calls to color spans with it.
#pragma once

#include <cstdint>

#include "base/geometry_types.h"
#include "render/render_target.h"

namespace vexa {

struct Paint;
struct RenderPools;
struct Bitmap;

enum class PaintKind : uint8_t { solid = 0, bitmap = 1, gradient = 2, mask = 3 };

// Gradient fill type bytes; bitmap fills are 0x40..0x43 (bit 0: clamped, bit 1: never
// smoothed).
constexpr uint8_t kFillLinearGradient = 0x10;
constexpr uint8_t kFillRadialGradient = 0x12;
constexpr uint8_t kFillBitmapRepeat = 0x40;
constexpr uint8_t kFillBitmapClamp = 0x41;
constexpr uint8_t kFillBitmapRepeatHard = 0x42;
constexpr uint8_t kFillBitmapClampHard = 0x43;
constexpr int32_t kMaxGradientStops = 8;
constexpr int32_t kRampEntries = 257;
constexpr int32_t kColorTableBytes = 1025;

// Where span procedures write: the target, its format procedures and the pixel row.
struct SpanContext {
    const RenderTarget* target = nullptr;
    const PixelFormatProcs* format = nullptr;
    int32_t row = 0;
};

// Writes an opaque span [x0, x1) of the context row straight into the target.
using DirectSpanProc = void (*)(Paint& paint, const SpanContext& context, int32_t x0, int32_t x1);
// Composes the paint over buffer[0 .. x1 - x0): dst = src + ((256 - srcAlpha) * dst >> 8).
using BlendSpanProc = void (*)(Paint& paint, const SpanContext& context, int32_t x0, int32_t x1,
                               ChannelColor* buffer);
// One pixel's premultiplied color.
using PixelColorProc = ChannelColor (*)(Paint& paint, const SpanContext& context, int32_t x, int32_t y);

// The texels a bitmap paint samples, taken from its bitmap when the paint is prepared.
struct TexelSource {
    const uint8_t* pixels = nullptr;
    int32_t rowBytes = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = 0;                 // 3 palette, 4 5-5-5, 5 32-bit, 6 read one at a time
    const uint32_t* colors = nullptr;   // format 3: 256 premultiplied colors (blue, green, red, alpha bytes)
    uint32_t opaqueAlpha = 0;           // OR-ed into 32-bit texels of bitmaps without alpha
    const Bitmap* bitmap = nullptr;     // format 6
};

struct Paint {
    Paint* next = nullptr;        // the owner's paint list
    uint32_t order = 0;           // low 16 bits: style position; high 16 bits: instance
    PaintKind kind = PaintKind::solid;
    bool transparent = false;
    uint8_t fillType = 0;
    uint8_t highlightMode = 0;
    int32_t active = 0;           // toggle flag, or winding count for the winding rule
    Paint* clipRef = nullptr;     // innermost enclosing mask paint, or clipEndMarker()

    ChannelColor color{0, 0, 255, 255};  // premultiplied; opaque red unless solid

    // Gradient: style matrix and up to 8 stops.
    Matrix fillMatrix;
    int32_t stopCount = 0;
    uint8_t stopRatios[kMaxGradientStops] = {};
    PackedRGBA stopColors[kMaxGradientStops] = {};

    // Gradient and bitmap: the instance matrix (twips to device sub-pixels) and the
    // version of the movie the shape comes from, for the fill matrix.
    Matrix objectMatrix;
    int32_t movieVersion = 0;

    // Bitmap: the decoded bitmap and the object color transform.
    Bitmap* bitmap = nullptr;
    bool bitmapLocked = false;
    ColorTransform colorTransform;
    // Device pixels to gradient coordinates x256, or to bitmap pixels in 16.16.
    Matrix inverseMatrix;

    // Tables, from the pools the paint came from (or the allocator), returned by
    // releasePaint.
    RenderPools* pools = nullptr;
    uint32_t* ramp = nullptr;        // 257 premultiplied colors, bytes blue, green, red, alpha
    uint8_t* colorTable = nullptr;   // four 256-entry channel maps (red, green, blue, alpha) and a flag
    SolidPattern pattern;            // solid: the color as target pixel values

    // Bitmap sampling.
    TexelSource texels;
    bool smooth = false;
    bool fastCopy = false;

    // Procedures, set by preparePaint for the target format (and vector unit) in preparedFormat.
    int32_t preparedFormat = -1;
    DirectSpanProc directSpan = nullptr;
    BlendSpanProc blendSpan = nullptr;
    PixelColorProc pixelColor = nullptr;
    uint64_t colorLanes = 0;      // color as four 16-bit lanes: blue, green, red, alpha

    // Place in the stacking order of the render in progress (0 = top), given by the
    // rasterizer's active paint list for its current render.
    int32_t rank = 0;
    const void* rankOwner = nullptr;
    uint32_t rankSerial = 0;

    // Per-pixel cache of the last evaluated pixel.
    int32_t cacheX = INT32_MIN;
    int32_t cacheY = INT32_MIN;
    ChannelColor cacheColor;
};

// The clipRef that ends a chain of masks. Never dereferenced.
Paint* clipEndMarker();

// Four 16-bit lanes in ChannelColor order, so one 64-bit multiply blends all channels.
constexpr uint64_t kLaneLowBytes = 0x00FF00FF00FF00FFull;

inline uint64_t colorToLanes(ChannelColor c) {
    return static_cast<uint64_t>(c.blue) | (static_cast<uint64_t>(c.green) << 16) |
           (static_cast<uint64_t>(c.red) << 32) | (static_cast<uint64_t>(c.alpha) << 48);
}
inline ChannelColor lanesToColor(uint64_t lanes) {
    return ChannelColor{static_cast<uint16_t>(lanes), static_cast<uint16_t>(lanes >> 16),
                        static_cast<uint16_t>(lanes >> 32), static_cast<uint16_t>(lanes >> 48)};
}
inline uint32_t lanesAlpha(uint64_t lanes) { return static_cast<uint32_t>(lanes >> 48); }
// src + ((256 - srcAlpha) * dst >> 8) per channel; src premultiplied.
inline uint64_t blendLanes(uint64_t src, uint64_t dst) {
    uint64_t inverse = 256 - lanesAlpha(src);
    return src + (((dst * inverse) >> 8) & kLaneLowBytes);
}

}  // namespace vexa
