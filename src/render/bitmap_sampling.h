// Reading a bitmap paint's texels at 16.16 bitmap coordinates: nearest or smoothed
// (bilinear in eighths), clamped to the bitmap or repeating it. Texels come out as 32-bit
// premultiplied colors (bytes blue, green, red, alpha).
#pragma once

#include <cstdint>

#include "render/paint.h"

namespace vexa {

// The four weights (in eighths, summing to 8) of the texel, its right, lower and
// lower-right neighbours for the fractions fx, fy in eighths: index fy * 8 + fx.
struct BilinearWeights {
    uint8_t w[64][4];
};
extern const BilinearWeights kBilinearWeights;

// Sum of weight x texel >> 3 per channel.
inline uint32_t bilinearCombine(uint32_t t00, uint32_t t10, uint32_t t01, uint32_t t11, const uint8_t* w) {
    constexpr uint32_t kPairs = 0x00FF00FF;
    uint32_t blueRed = (t00 & kPairs) * w[0] + (t10 & kPairs) * w[1] + (t01 & kPairs) * w[2] + (t11 & kPairs) * w[3];
    uint32_t greenAlpha = ((t00 >> 8) & kPairs) * w[0] + ((t10 >> 8) & kPairs) * w[1] + ((t01 >> 8) & kPairs) * w[2] +
                          ((t11 >> 8) & kPairs) * w[3];
    return ((blueRed >> 3) & kPairs) | (((greenAlpha >> 3) & kPairs) << 8);
}

struct BitmapSampling {
    const TexelSource* source = nullptr;
    bool smooth = false;
    bool clamp = false;
    bool vector = false;  // the bilinear runs with the vector unit
};

// One texel (the per-pixel procedure and the clamped ends of spans).
uint32_t sampleTexel(const BitmapSampling& s, int64_t u, int64_t v);
// n texels from (u, v) stepping (du, dv) per pixel.
void sampleSpan(const BitmapSampling& s, int64_t u, int64_t v, int32_t du, int32_t dv, int32_t n, uint32_t* out);

// Whether the bitmap has a sampler (formats 3, 4, 5 and 6).
bool hasSampler(const TexelSource& source);

#if defined(__SSE2__)
// Vector bilinear runs of texels all inside the bitmap (right and lower neighbours
// included, wrapping to 0 when wrap is set): the same weights and sums as the scalar run.
void bilinearRunVector32(const TexelSource& s, int64_t u, int64_t v, int32_t du, int32_t dv, int32_t n, uint32_t* out,
                         bool wrap);
#endif

}  // namespace vexa
