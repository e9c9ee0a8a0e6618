// 128-bit vector forms of the 32-bit span procedures: four pixels per step with 16-bit
// lanes, the same arithmetic as the scalar forms, so the pixels are identical.
#include "render/pixel_format_32.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vexa {

#if defined(__SSE2__)

namespace {

void fillSpanVector(const RenderTarget& target, int32_t y, int32_t x0, int32_t x1, uint64_t lanes) {
    uint32_t* p = pixels32(target, y, x0);
    uint32_t value = lanesToPixel(lanes);
    int32_t n = x1 - x0;
    int32_t i = 0;
    // One 128-bit store writes four pixels; any remainder is written one at a time.
    __m128i fill = _mm_set1_epi32(static_cast<int>(value));
    for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), fill);
    for (; i < n; ++i) p[i] = value;
}

void blendSpanVector(const RenderTarget& target, int32_t y, int32_t x0, int32_t x1, uint64_t lanes) {
    uint32_t* p = pixels32(target, y, x0);
    uint32_t src = lanesToPixel(lanes);
    uint32_t inverse = 256 - (src >> 24);
    int32_t n = x1 - x0;
    int32_t i = 0;
    if (n >= 4) {
        __m128i zero = _mm_setzero_si128();
        // The repeated pixel's low 64 bits hold two copies, so widening them gives the source
        // channels of two pixels in eight 16-bit lanes.
        __m128i source = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(src)), zero);
        // inverse is at most 256, so it fits a signed 16-bit lane.
        __m128i factor = _mm_set1_epi16(static_cast<int16_t>(inverse));
        for (; i + 4 <= n; i += 4) {
            __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            __m128i low = _mm_unpacklo_epi8(dst, zero);
            __m128i high = _mm_unpackhi_epi8(dst, zero);
            // A channel times inverse is at most 65280, so the low 16 bits of the product hold it
            // whole, and the shift by 8 matches the scalar blend.
            low = _mm_add_epi16(source, _mm_srli_epi16(_mm_mullo_epi16(low, factor), 8));
            high = _mm_add_epi16(source, _mm_srli_epi16(_mm_mullo_epi16(high, factor), 8));
            // The pack saturates each lane to 0..255 when it narrows the four pixels back to
            // bytes.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), _mm_packus_epi16(low, high));
        }
    }
    // The fewer than four pixels left, or spans shorter than four, use the scalar blend with the
    // same inverse.
    uint32_t srcBlueRed = src & 0x00FF00FFu;
    uint32_t srcGreenAlpha = (src >> 8) & 0x00FF00FFu;
    for (; i < n; ++i) p[i] = blendPixel32(srcBlueRed, srcGreenAlpha, inverse, p[i]);
}

void readSpanVector(const RenderTarget& target, int32_t y, int32_t x, int32_t count, ChannelColor* out) {
    const uint32_t* p = pixels32(target, y, x);
    __m128i zero = _mm_setzero_si128();
    int32_t i = 0;
    // ChannelColor is four 16-bit channels in pixel byte order: widening is the conversion.
    for (; i + 4 <= count; i += 4) {
        __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        // Each half of the four loaded pixels widens to two ChannelColors of four 16-bit channels.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(px, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 2), _mm_unpackhi_epi8(px, zero));
    }
    for (; i < count; ++i) out[i] = lanesToColor(pixelToLanes(p[i]));
}

void writeSpanVector(const RenderTarget& target, int32_t y, int32_t x, int32_t count, const ChannelColor* in) {
    uint32_t* p = pixels32(target, y, x);
    int32_t i = 0;
    // Masking keeps each channel's low 8 bits, so the saturating pack never changes a value.
    __m128i mask = _mm_set1_epi16(0xFF);
    for (; i + 4 <= count; i += 4) {
        __m128i low = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), mask);
        __m128i high = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 2)), mask);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), _mm_packus_epi16(low, high));
    }
    for (; i < count; ++i) p[i] = lanesToPixel(colorToLanes(in[i]));
}

uint64_t readPixelVector(const RenderTarget& target, int32_t y, int32_t x) {
    return pixelToLanes(*pixels32(target, y, x));
}

void writePixelVector(const RenderTarget& target, int32_t y, int32_t x, uint64_t lanes) {
    *pixels32(target, y, x) = lanesToPixel(lanes);
}

const PixelFormatProcs kFormat32Vector = {readSpanVector,  writeSpanVector,  fillSpanVector, blendSpanVector,
                                          readPixelVector, writePixelVector, fillPattern32,  storeTexels32};

}  // namespace

// Decided at build time: true exactly when this file is built with SSE2.
bool vectorUnitAvailable() { return true; }
const PixelFormatProcs* pixelFormat32VectorProcs() { return &kFormat32Vector; }

#else

bool vectorUnitAvailable() { return false; }
// Without SSE2 there is no vector table, so callers get null.
const PixelFormatProcs* pixelFormat32VectorProcs() { return nullptr; }

#endif

}  // namespace vexa
