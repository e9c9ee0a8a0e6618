// Vector bilinear sampling of 32-bit bitmaps: two pixels per step, each channel the sum of
// its four texels times their weights in eighths, shifted right by 3, exactly as the
// scalar combine.
#include "render/bitmap_sampling.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace vexa {

namespace {

// Per fraction pair: weights of the texel and its right neighbour, and of the two below,
// each repeated over a pixel's four lanes.
struct VectorWeights {
    __m128i top[64];
    __m128i bottom[64];
    VectorWeights() {
        for (int32_t i = 0; i < 64; ++i) {
            const uint8_t* w = kBilinearWeights.w[i];
            top[i] = _mm_set_epi16(w[1], w[1], w[1], w[1], w[0], w[0], w[0], w[0]);
            bottom[i] = _mm_set_epi16(w[3], w[3], w[3], w[3], w[2], w[2], w[2], w[2]);
        }
    }
};

const VectorWeights& vectorWeights() {
    static const VectorWeights weights;
    return weights;
}

// One pixel's weighted sums: lanes 0..3 hold the sums of its texel pair above plus the
// pair below (before the final add of the two halves).
inline __m128i weighted(const uint32_t* above, const uint32_t* below, int32_t x, int32_t x1, uint32_t opaque,
                        int32_t fraction, const VectorWeights& vw) {
    const __m128i zero = _mm_setzero_si128();
    __m128i top = _mm_unpacklo_epi8(
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(above[x] | opaque)),
                           _mm_cvtsi32_si128(static_cast<int>(above[x1] | opaque))),
        zero);
    __m128i bottom = _mm_unpacklo_epi8(
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(below[x] | opaque)),
                           _mm_cvtsi32_si128(static_cast<int>(below[x1] | opaque))),
        zero);
    __m128i sum = _mm_add_epi16(_mm_mullo_epi16(top, vw.top[fraction]), _mm_mullo_epi16(bottom, vw.bottom[fraction]));
    return _mm_add_epi16(sum, _mm_srli_si128(sum, 8));
}

}  // namespace

void bilinearRunVector32(const TexelSource& s, int64_t u, int64_t v, int32_t du, int32_t dv, int32_t n, uint32_t* out,
                         bool wrap) {
    const VectorWeights& vw = vectorWeights();
    // Copies, so stores into out do not force the fields to be read again.
    const uint32_t opaque = s.opaqueAlpha;
    const int32_t width = s.width, height = s.height;
    const uint8_t* const pixels = s.pixels;
    const intptr_t rowBytes = s.rowBytes;
    auto pixel = [&](int64_t pu, int64_t pv) {
        int32_t x = static_cast<int32_t>(pu >> 16), y = static_cast<int32_t>(pv >> 16);
        int32_t x1 = x + 1, y1 = y + 1;
        if (wrap) {
            if (x1 == width) x1 = 0;
            if (y1 == height) y1 = 0;
        }
        const uint32_t* above = reinterpret_cast<const uint32_t*>(pixels + static_cast<intptr_t>(y) * rowBytes);
        const uint32_t* below = reinterpret_cast<const uint32_t*>(pixels + static_cast<intptr_t>(y1) * rowBytes);
        int32_t fraction = static_cast<int32_t>(((pv >> 13) & 7) * 8 + ((pu >> 13) & 7));
        return weighted(above, below, x, x1, opaque, fraction, vw);
    };
    int32_t i = 0;
    for (; i + 2 <= n; i += 2) {
        __m128i first = pixel(u, v);
        __m128i second = pixel(u + du, v + dv);
        __m128i both = _mm_srli_epi16(_mm_unpacklo_epi64(first, second), 3);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(both, both));
        u += 2 * static_cast<int64_t>(du);
        v += 2 * static_cast<int64_t>(dv);
    }
    if (i < n) {
        __m128i last = _mm_srli_epi16(pixel(u, v), 3);
        out[i] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(last, last)));
    }
}

}  // namespace vexa

#endif
