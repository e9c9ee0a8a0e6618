/*
 * Evaluates linear and radial gradient paints. prepareGradientPaint builds the premultiplied
 * 257-entry ramp from the stops, sets the inverse matrix that maps device pixels to gradient
 * coordinates x256, and installs three span procedures. Each procedure first turns pixels into
 * ramp indexes: linear ones from the gradient x alone, radial ones from the distance to the
 * gradient origin. gradientDirect then copies ramp entries to a 32-bit target, or converts them,
 * highlights them and writes them; gradientBlend composes them into a blend buffer; gradientPixel
 * returns one cached pixel. The ramp and inverse matrix must be in place before any of these
 * procedures runs.
 */
#include "render/gradient_fills.h"

#include "render/fill_matrix.h"
#include "render/fill_procs.h"
#include "render/fill_tables.h"
#include "render/geometry.h"
#include "render/highlight.h"
#include "render/pixel_format_32.h"
#include "render/rasterizer.h"

namespace vexa {

namespace {

// Linear values shift right by 15 and add 128, so -4194304 maps to index 0, and anything from
// 4227072 up (4227072 >> 15 is 129, giving 257) clamps to the last entry, 256.
constexpr int32_t kLinearTop = 4227072;      // 16512 * 256
constexpr int32_t kLinearBottom = -4194304;  // -16384 * 256
// 4210688 >> 14 is 257, so radial lengths from here up clamp to entry 256.
constexpr int32_t kRadialTop = 4210688;      // 16448 * 256

struct SquaresTable {
    int32_t values[258];
    constexpr SquaresTable() : values() {
        // Squares of 0..257 capped at 0xFFFF, so 256 * 256 = 65536 reads as 0xFFFF.
        for (int32_t i = 0; i < 258; ++i) values[i] = i * i < 0xFFFF ? i * i : 0xFFFF;
    }
};
constexpr SquaresTable kSquares;

// Scales each channel by (a + 1) >> 8. For example, a 128 and r 200 give 129 * 200 >> 8 = 100.
// Alpha 255 keeps the channels, and alpha 0 returns all zero bits.
uint32_t premultiplied(int32_t r, int32_t g, int32_t b, int32_t a) {
    if (a == 0) return 0;
    if (a < 255) {
        r = ((a + 1) * r) >> 8;
        g = ((a + 1) * g) >> 8;
        b = ((a + 1) * b) >> 8;
    }
    return static_cast<uint32_t>(b) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(r) << 16) |
           (static_cast<uint32_t>(a) << 24);
}

int32_t channelOf(PackedRGBA c, int32_t k) { return static_cast<int32_t>((c >> (8 * k)) & 0xFF); }

int32_t clampByte(int32_t v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// The gradient coordinates x256 of device pixel (x, y).
Point gradientPoint(const Paint& p, int32_t x, int32_t y) {
    return transformPoint(p.inverseMatrix, Point{wrapMul256(x), wrapMul256(y)});
}

int32_t rampIndexAt(const Paint& p, int32_t x, int32_t y) {
    Point g = gradientPoint(p, x, y);
    return p.fillType == kFillRadialGradient ? radialRampIndex(g.x, g.y) : linearRampIndex(g.x);
}

// Ramp indexes of n pixels of row y from x: the first transformed, then stepped.
void rampIndexes(const Paint& p, int32_t x, int32_t y, int32_t n, int32_t* out) {
    Point g = gradientPoint(p, x, y);
    int64_t gx = g.x, gy = g.y;
    // The first pixel is transformed exactly. Later pixels add a >> 8 to gx and b >> 8 to gy
    // (terms x256, then >> 16), summed in 64 bits so long rows do not wrap.
    int64_t stepX = p.inverseMatrix.a >> 8, stepY = p.inverseMatrix.b >> 8;
    if (p.fillType != kFillRadialGradient) {
        // A linear ramp depends on gradient x only, so gy is not advanced here.
        for (int32_t i = 0; i < n; ++i, gx += stepX) out[i] = linearRampIndex(gx);
        return;
    }
    int32_t index = radialRampIndex(g.x, g.y);
    int32_t change = 0;
    out[0] = index;
    for (int32_t i = 1; i < n; ++i) {
        gx += stepX;
        gy += stepY;
        // Dropping 14 bits matches radialRampIndex's rho >> 14, so the largest n with n * n <= qx
        // * qx + qy * qy is the index.
        int64_t qx = gx >> 14, qy = gy >> 14;
        // The guess repeats the previous step's change, so on a smoothly varying row the search
        // starts next to its answer.
        int32_t next = radialIndexFromSquares(qx * qx + qy * qy, index + change);
        change = next - index;
        index = next;
        out[i] = index;
    }
}

void gradientDirect(Paint& p, const SpanContext& context, int32_t x0, int32_t x1) {
    int32_t indexes[kFillChunk];
    const RenderTarget& target = *context.target;
    // Ramp entries can be copied only when no highlight applies and the target stores 32-bit
    // pixels.
    bool straight = p.highlightMode == 0 && (target.format == kPixelFormat32 || target.format == kPixelFormat32Alternate);
    for (int32_t x = x0; x < x1; x += kFillChunk) {
        int32_t n = x1 - x < kFillChunk ? x1 - x : kFillChunk;
        rampIndexes(p, x, context.row, n, indexes);
        if (straight) {
            // Ramp entries are 32-bit pixels already.
            uint32_t* out = pixels32(target, context.row, x);
            for (int32_t i = 0; i < n; ++i) out[i] = p.ramp[indexes[i]];
            continue;
        }
        ChannelColor buffer[kFillChunk];
        for (int32_t i = 0; i < n; ++i) buffer[i] = texelToColor(p.ramp[indexes[i]]);
        applyHighlight(p.highlightMode, target, context.row, x, n, buffer);
        context.format->writeSpan(target, context.row, x, n, buffer);
    }
}

template <bool kVector>
void gradientBlend(Paint& p, const SpanContext& context, int32_t x0, int32_t x1, ChannelColor* buffer) {
    int32_t indexes[kFillChunk];
    uint32_t colors[kFillChunk];
    for (int32_t x = x0; x < x1; x += kFillChunk) {
        int32_t n = x1 - x < kFillChunk ? x1 - x : kFillChunk;
        rampIndexes(p, x, context.row, n, indexes);
        for (int32_t i = 0; i < n; ++i) colors[i] = p.ramp[indexes[i]];
        // buffer covers [x0, x1), so each chunk lands at offset x - x0.
        composeTexels<kVector>(colors, n, !p.transparent, buffer + (x - x0));
    }
}

ChannelColor gradientPixel(Paint& p, const SpanContext&, int32_t x, int32_t y) {
    // A one-entry cache keyed by pixel. cacheX starts at INT32_MIN, so the first query always
    // evaluates.
    if (x != p.cacheX || y != p.cacheY) {
        p.cacheColor = texelToColor(p.ramp[rampIndexAt(p, x, y)]);
        p.cacheX = x;
        p.cacheY = y;
    }
    return p.cacheColor;
}

}  // namespace

int32_t linearRampIndex(int64_t x) {
    if (x >= kLinearTop) return 256;
    if (x < kLinearBottom) return 0;
    return static_cast<int32_t>(x >> 15) + 128;
}

int32_t radialRampIndex(int32_t x, int32_t y) {
    int32_t rho = vectorLength(x, y);
    if (rho >= kRadialTop) return 256;
    if (rho < 0) return 0;
    return rho >> 14;
}

int32_t radialIndexFromSquares(int64_t squares, int32_t guess) {
    // Clamping keeps n + 1 within the table. Walking up and then down leaves the largest n whose
    // value is <= squares. For example, squares 100 with guess 12: values[13] is 169, so n does
    // not rise, and it falls from 12 through 11 to 10.
    int32_t n = guess < 0 ? 0 : (guess > 256 ? 256 : guess);
    while (n < 256 && kSquares.values[n + 1] <= squares) ++n;
    while (n > 0 && kSquares.values[n] > squares) --n;
    return n;
}

void buildGradientRamp(const Paint& p, uint32_t* ramp) {
    // prepareGradientPaint calls this only with stopCount > 0, so last is at least 0.
    int32_t count = p.stopCount < kMaxGradientStops ? p.stopCount : kMaxGradientStops;
    int32_t last = count - 1;
    int32_t lower = 0;
    for (int32_t j = 0; j < kRampEntries; ++j) {
        PackedRGBA color;
        // Ratios are bytes, so j 256 always takes the last stop. With one stop, every j passes one
        // of the first two tests and the ramp is flat.
        if (j <= p.stopRatios[0]) {
            color = p.stopColors[0];
        } else if (j >= p.stopRatios[last]) {
            color = p.stopColors[last];
        } else {
            if (lower + 1 < last && j > p.stopRatios[lower + 1]) ++lower;  // one stop per entry at most
            int32_t r0 = p.stopRatios[lower], r1 = p.stopRatios[lower + 1];
            PackedRGBA c0 = p.stopColors[lower], c1 = p.stopColors[lower + 1];
            // Equal or descending neighbouring ratios give the lower stop's color instead of
            // dividing by zero or a negative span.
            if (r1 - r0 < 1) {
                color = c0;
            } else {
                // Unsorted ratios can put j outside [r0, r1]; the channels are kept to bytes.
                color = 0;
                for (int32_t k = 0; k < 4; ++k) {
                    // Each channel is weighted by the distance to the other ratio. For example, 0
                    // at ratio 0 and 255 at ratio 255 give 255 * 128 / 255 = 128 at j 128.
                    int32_t v = (channelOf(c0, k) * (r1 - j) + channelOf(c1, k) * (j - r0)) / (r1 - r0);
                    color |= static_cast<uint32_t>(clampByte(v)) << (8 * k);
                }
            }
        }
        // Stop bytes 0..3 go in as red, green, blue and alpha, and come out with blue in the low
        // byte.
        ramp[j] = premultiplied(channelOf(color, 0), channelOf(color, 1), channelOf(color, 2), channelOf(color, 3));
    }
}

void prepareGradientPaint(Paint& p, const Rasterizer& rasterizer) {
    uint32_t* ramp = p.stopCount > 0 ? takeRamp(p) : nullptr;
    if (!ramp) {
        setNothingProcs(p);
        return;
    }
    buildGradientRamp(p, ramp);
    p.inverseMatrix = gradientInverseMatrix(p.fillMatrix, p.objectMatrix, rasterizer.samplingFactor, p.movieVersion);
    p.directSpan = gradientDirect;
    // The vector blend is chosen only when the rasterizer asks for it and the unit is present.
    p.blendSpan = rasterizer.useVectorUnit && vectorUnitAvailable() ? gradientBlend<true> : gradientBlend<false>;
    p.pixelColor = gradientPixel;
}

}  // namespace vexa
