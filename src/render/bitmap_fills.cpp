/*
 * Sets up a bitmap paint for drawing and provides its three span procedures. prepareBitmapPaint
 * locks the bitmap, picks the texel source, builds the color table, inverts the fill matrix and
 * decides on smoothing and the fast copy. It then installs bitmapDirect, bitmapBlend and
 * bitmapPixel, which sample through sampleSpan or sampleTexel at coordinates taken from that
 * inverse matrix.
 */
#include "render/bitmap_fills.h"

#include "render/bitmap_color_table.h"
#include "render/bitmap_sampling.h"
#include "render/bitmaps/bitmap.h"
#include "render/fill_matrix.h"
#include "render/fill_procs.h"
#include "render/fill_tables.h"
#include "render/highlight.h"
#include "render/pixel_format_32.h"
#include "render/rasterizer.h"

namespace vexa {

namespace {

// Bit 0 of fillType selects clamping to the bitmap instead of repeating it.
BitmapSampling samplingOf(const Paint& p, bool vector) {
    return BitmapSampling{&p.texels, p.smooth, (p.fillType & 1) != 0, vector};
}

// u and v are the 16.16 bitmap coordinates of pixel (x, y). The matrix entries a and b are the
// steps per pixel along the row, which sampleRow passes on as du and dv.
int64_t bitmapU(const Matrix& m, int32_t x, int32_t y) {
    return static_cast<int64_t>(x) * m.a + static_cast<int64_t>(y) * m.c + m.tx;
}
int64_t bitmapV(const Matrix& m, int32_t x, int32_t y) {
    return static_cast<int64_t>(x) * m.b + static_cast<int64_t>(y) * m.d + m.ty;
}

// Texels of pixels [x, x + n) of row y, through the color table when there is one.
template <bool kVector>
void sampleRow(const Paint& p, int32_t x, int32_t y, int32_t n, uint32_t* out) {
    const Matrix& m = p.inverseMatrix;
    sampleSpan(samplingOf(p, kVector), bitmapU(m, x, y), bitmapV(m, x, y), m.a, m.b, n, out);
    if (p.colorTable) applyColorTable(p.colorTable, out, n);
}

template <bool kVector>
void bitmapDirect(Paint& p, const SpanContext& context, int32_t x0, int32_t x1) {
    const RenderTarget& target = *context.target;
    bool thirtyTwo = target.format == kPixelFormat32 || target.format == kPixelFormat32Alternate;
    uint32_t texels[kFillChunk];
    for (int32_t x = x0; x < x1; x += kFillChunk) {
        int32_t n = x1 - x < kFillChunk ? x1 - x : kFillChunk;
        if (p.highlightMode == 0 && thirtyTwo) {
            // Texels are 32-bit pixels already.
            sampleRow<kVector>(p, x, context.row, n, pixels32(target, context.row, x));
            continue;
        }
        sampleRow<kVector>(p, x, context.row, n, texels);
        // The fast copy hands the texels to the format's own store. Otherwise each texel becomes a
        // ChannelColor so the highlight can be applied before the span is written.
        if (p.fastCopy) {
            context.format->storeTexels(target, context.row, x, n, texels);
            continue;
        }
        ChannelColor buffer[kFillChunk];
        for (int32_t i = 0; i < n; ++i) buffer[i] = texelToColor(texels[i]);
        applyHighlight(p.highlightMode, target, context.row, x, n, buffer);
        context.format->writeSpan(target, context.row, x, n, buffer);
    }
}

template <bool kVector>
void bitmapBlend(Paint& p, const SpanContext& context, int32_t x0, int32_t x1, ChannelColor* buffer) {
    uint32_t texels[kFillChunk];
    for (int32_t x = x0; x < x1; x += kFillChunk) {
        int32_t n = x1 - x < kFillChunk ? x1 - x : kFillChunk;
        sampleRow<kVector>(p, x, context.row, n, texels);
        // Each chunk lands at its offset from x0 in buffer, which must hold x1 - x0 colors, and is
        // composed together with whether the paint is opaque.
        composeTexels<kVector>(texels, n, !p.transparent, buffer + (x - x0));
    }
}

ChannelColor bitmapPixel(Paint& p, const SpanContext&, int32_t x, int32_t y) {
    // The last sampled pixel's color is cached, so asking again for the same (x, y) skips both
    // sampling and the color table.
    if (x != p.cacheX || y != p.cacheY) {
        const Matrix& m = p.inverseMatrix;
        uint32_t texel = sampleTexel(samplingOf(p, false), bitmapU(m, x, y), bitmapV(m, x, y));
        if (p.colorTable) texel = applyColorTable(p.colorTable, texel);
        p.cacheColor = texelToColor(texel);
        p.cacheX = x;
        p.cacheY = y;
    }
    return p.cacheColor;
}

TexelSource texelsOf(const Bitmap& b) {
    TexelSource s;
    // Locked pixels are preferred. opaqueAlpha is ORed into 32-bit texels, so a bitmap without
    // alpha reads as fully opaque.
    s.pixels = b.lockedPixels ? b.lockedPixels : b.pixels;
    s.rowBytes = b.rowBytes;
    s.width = b.width;
    s.height = b.height;
    s.format = b.format;
    s.colors = b.palette ? reinterpret_cast<const uint32_t*>(b.palette->entries) : nullptr;
    s.opaqueAlpha = b.hasAlpha ? 0 : 0xFF000000u;
    s.bitmap = &b;
    return s;
}

bool fastCopyTarget(const Rasterizer& r) {
    switch (r.targetFormat()) {
    case kPixelFormat8Bit: return r.ditherMode != kDitherDiffusion;
    case kPixelFormat555:
    case kPixelFormat565:
    case kPixelFormat32: return true;
    default: return false;
    }
}

}  // namespace

// Checks only that the absolute value of a lies within 15 units of kFixedOne and that b and c are
// zero.
bool isPixelExactCopy(const Matrix& m) {
    int64_t a = m.a < 0 ? -static_cast<int64_t>(m.a) : m.a;
    return a >= kFixedOne - 15 && a <= kFixedOne + 15 && m.b == 0 && m.c == 0;
}

void prepareBitmapPaint(Paint& p, const Rasterizer& rasterizer) {
    Bitmap* bitmap = p.bitmap;
    // bitmapLocked makes the lock happen only once per paint, however many times the paint is
    // prepared.
    if (bitmap && !p.bitmapLocked) {
        lockPixels(*bitmap);
        p.bitmapLocked = true;
    }
    p.texels = bitmap ? texelsOf(*bitmap) : TexelSource{};
    if (!hasSampler(p.texels)) {
        setNothingProcs(p);
        return;
    }
    const ColorTransform& cx = p.colorTransform;
    // The transform can lower alpha when aMul is at most 255 or aAdd is negative, which makes the
    // paint transparent even over an opaque bitmap.
    p.transparent = bitmap->hasAlpha || (cx.flags != 0 && (cx.aMul <= 255 || cx.aAdd < 0));
    uint8_t* table = cx.flags != 0 ? takeColorTable(p) : nullptr;
    if (table) buildColorTable(cx, bitmap->hasAlpha, table);
    p.inverseMatrix = bitmapInverseMatrix(p.fillMatrix, p.objectMatrix, rasterizer.samplingFactor, p.movieVersion);
    p.smooth = rasterizer.smoothBitmaps && (p.fillType & 2) == 0 && !isPixelExactCopy(p.inverseMatrix);
    bool vector = rasterizer.useVectorUnit && vectorUnitAvailable();
    p.fastCopy = !p.smooth && p.highlightMode == 0 && !table && fastCopyTarget(rasterizer);
    p.directSpan = vector ? bitmapDirect<true> : bitmapDirect<false>;
    p.blendSpan = vector ? bitmapBlend<true> : bitmapBlend<false>;
    p.pixelColor = bitmapPixel;
}

}  // namespace vexa
