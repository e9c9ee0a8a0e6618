/*
 * Prepares a paint for a rasterizer: it records the rasterizer's paint key, resets the cached
 * position, and dispatches on the paint kind. Solid paints are prepared here. Their color goes
 * into 64-bit lanes and a target pattern. The direct procedure uses either the format's plain fill
 * or its pattern fill, and the blend procedure is scalar or vector. Gradient and bitmap paints are
 * handed to their own preparers, and any other kind draws nothing.
 */
#include "render/fills.h"

#include "render/bitmap_fills.h"
#include "render/fill_procs.h"
#include "render/gradient_fills.h"
#include "render/rasterizer.h"
#include "render/solid_pattern.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vexa {

namespace {

void solidDirect(Paint& paint, const SpanContext& context, int32_t x0, int32_t x1) {
    context.format->fillPattern(*context.target, context.row, x0, x1, paint.pattern);
}

// One 32-bit value: the format's (vector) fill.
void solidDirectFill(Paint& paint, const SpanContext& context, int32_t x0, int32_t x1) {
    context.format->fillSpan(*context.target, context.row, x0, x1, paint.colorLanes);
}

// Blends the paint's color over each buffer pixel through 64-bit channel lanes.
void solidBlend(Paint& paint, const SpanContext&, int32_t x0, int32_t x1, ChannelColor* buffer) {
    uint64_t color = paint.colorLanes;
    for (int32_t i = 0, n = x1 - x0; i < n; ++i) buffer[i] = lanesToColor(blendLanes(color, colorToLanes(buffer[i])));
}

#if defined(__SSE2__)
// Two pixels per step in 16-bit lanes: the same products and shifts as the scalar form.
void solidBlendVector(Paint& paint, const SpanContext&, int32_t x0, int32_t x1, ChannelColor* buffer) {
    int32_t n = x1 - x0;
    int32_t i = 0;
    uint64_t color = paint.colorLanes;
    // The color's lanes fill both halves of the register, so each step blends two pixels with the
    // same source and factor.
    __m128i source = _mm_set1_epi64x(static_cast<long long>(color));
    __m128i factor = _mm_set1_epi16(static_cast<int16_t>(256 - lanesAlpha(color)));
    for (; i + 2 <= n; i += 2) {
        __m128i* at = reinterpret_cast<__m128i*>(buffer + i);
        __m128i dst = _mm_loadu_si128(at);
        _mm_storeu_si128(at, _mm_add_epi16(source, _mm_srli_epi16(_mm_mullo_epi16(dst, factor), 8)));
    }
    for (; i < n; ++i) buffer[i] = lanesToColor(blendLanes(color, colorToLanes(buffer[i])));
}
#endif

ChannelColor solidPixel(Paint& paint, const SpanContext&, int32_t, int32_t) { return paint.color; }

void prepareSolidPaint(Paint& paint, const Rasterizer& rasterizer) {
    const RenderTarget& target = rasterizer.target();
    paint.colorLanes = colorToLanes(paint.color);
    paint.pattern = solidPattern(target, paint.color, paint.highlightMode, rasterizer.ditherSolids);
    bool thirtyTwo = target.format == kPixelFormat32 || target.format == kPixelFormat32Alternate;
    // The format's plain span fill is used only for 32-bit targets whose pattern mask is full. Any
    // other target or mask fills through the pattern.
    paint.directSpan = thirtyTwo && paint.pattern.mask == 0xFFFF ? solidDirectFill : solidDirect;
    paint.blendSpan = solidBlend;
#if defined(__SSE2__)
    // The vector blend replaces the scalar one only when the build has SSE2 and the rasterizer
    // enables its vector unit.
    if (rasterizer.useVectorUnit) paint.blendSpan = solidBlendVector;
#endif
    paint.pixelColor = solidPixel;
}

}  // namespace

void preparePaint(Paint& paint, const Rasterizer& rasterizer) {
    paint.preparedFormat = rasterizer.paintKey();
    paint.cacheX = paint.cacheY = INT32_MIN;
    switch (paint.kind) {
    case PaintKind::solid:
        prepareSolidPaint(paint, rasterizer);
        break;
    case PaintKind::gradient:
        prepareGradientPaint(paint, rasterizer);
        break;
    case PaintKind::bitmap:
        prepareBitmapPaint(paint, rasterizer);
        break;
    // Kinds without a case here draw nothing and are marked transparent.
    default:
        setNothingProcs(paint);
        break;
    }
}

}  // namespace vexa
