// Vector forms of the 16-bit writers: four pixels per step in 16-bit lanes, the same
// limit, dither add, shift and saturation per channel as the scalar encoders.
#include "render/pixel_format_16.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace vexa {

namespace {

// The dither values of pixels x .. x + 1 spread over their four lanes.
__m128i ditherPair(const RenderTarget& target, int32_t x, int32_t y) {
    uint32_t d0 = dither16At(target, x, y), d1 = dither16At(target, x + 1, y);
    return _mm_set_epi16(0, static_cast<int16_t>(d1), static_cast<int16_t>(d1), static_cast<int16_t>(d1), 0,
                         static_cast<int16_t>(d0), static_cast<int16_t>(d0), static_cast<int16_t>(d0));
}

// Lanes blue, green, red, alpha of two pixels to two 32-bit pixel values in lanes 0, 1.
template <bool kGreen6>
__m128i reducePair(__m128i v, __m128i dither) {
    const __m128i byteMax = _mm_set1_epi16(255);
    v = _mm_sub_epi16(v, _mm_subs_epu16(v, byteMax));  // min(v, 255), unsigned
    v = _mm_add_epi16(v, dither);
    __m128i shifted = _mm_srli_epi16(v, 3);
    __m128i top = _mm_set_epi16(0, 31, 31, 31, 0, 31, 31, 31);
    __m128i weights = _mm_set_epi16(0, 1024, 32, 1, 0, 1024, 32, 1);
    if (kGreen6) {
        const __m128i greenLanes = _mm_set_epi16(0, 0, -1, 0, 0, 0, -1, 0);
        shifted = _mm_or_si128(_mm_andnot_si128(greenLanes, shifted), _mm_and_si128(greenLanes, _mm_srli_epi16(v, 2)));
        top = _mm_set_epi16(0, 31, 63, 31, 0, 31, 63, 31);
        weights = _mm_set_epi16(0, 2048, 32, 1, 0, 2048, 32, 1);
    }
    __m128i sums = _mm_madd_epi16(_mm_min_epi16(shifted, top), weights);
    sums = _mm_add_epi32(sums, _mm_srli_epi64(sums, 32));
    return _mm_shuffle_epi32(sums, _MM_SHUFFLE(3, 1, 2, 0));
}

template <bool kGreen6>
void writeSpanVector(const RenderTarget& target, int32_t y, int32_t x, int32_t count, const ChannelColor* in) {
    uint16_t* p = pixels16(target, y, x);
    int32_t i = 0;
    if (count >= 4) {
        // The dither pattern repeats every four pixels.
        __m128i ditherLow = ditherPair(target, x, y), ditherHigh = ditherPair(target, x + 2, y);
        const __m128i bias = _mm_set1_epi32(0x8000);
        const __m128i unbias = _mm_set1_epi16(static_cast<int16_t>(0x8000));
        for (; i + 4 <= count; i += 4) {
            __m128i low = reducePair<kGreen6>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), ditherLow);
            __m128i high = reducePair<kGreen6>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 2)), ditherHigh);
            __m128i four = _mm_unpacklo_epi64(low, high);
            // Unsigned 32 to 16 bits through the signed pack.
            __m128i packed = _mm_xor_si128(_mm_packs_epi32(_mm_sub_epi32(four, bias), _mm_sub_epi32(four, bias)), unbias);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p + i), packed);
        }
    }
    for (; i < count; ++i) {
        uint32_t d = dither16At(target, x + i, y);
        p[i] = kGreen6 ? encode565(in[i].red, in[i].green, in[i].blue, d) : encode555(in[i].red, in[i].green, in[i].blue, d);
    }
}

}  // namespace

void writeSpan555Vector(const RenderTarget& target, int32_t y, int32_t x, int32_t count, const ChannelColor* in) {
    writeSpanVector<false>(target, y, x, count, in);
}

void writeSpan565Vector(const RenderTarget& target, int32_t y, int32_t x, int32_t count, const ChannelColor* in) {
    writeSpanVector<true>(target, y, x, count, in);
}

}  // namespace vexa

#endif
