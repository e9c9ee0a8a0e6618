// Composing texels over a color buffer, plain and with the vector unit.
#include "render/fill_procs.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vexa {

namespace {

// The do-nothing procedures: spans leave the target and buffer untouched, and each pixel reads as
// zero in all channels.
void nothingDirect(Paint&, const SpanContext&, int32_t, int32_t) {}
void nothingBlend(Paint&, const SpanContext&, int32_t, int32_t, ChannelColor*) {}
ChannelColor nothingPixel(Paint&, const SpanContext&, int32_t, int32_t) { return ChannelColor{0, 0, 0, 0}; }

}  // namespace

// With zero lanes, these procedures and transparent set, the paint neither draws nor hides what
// lies beneath.
void setNothingProcs(Paint& paint) {
    paint.colorLanes = 0;
    paint.directSpan = nothingDirect;
    paint.blendSpan = nothingBlend;
    paint.pixelColor = nothingPixel;
    paint.transparent = true;
}

// Each channel adds the premultiplied source byte to the destination scaled by 256 minus source
// alpha. For example, alpha 128 over a destination of 200 keeps 200 * 128 >> 8 = 100 of it, while
// alpha 0 keeps the destination whole.
void composeTexelsScalar(const uint32_t* texels, int32_t n, bool opaque, ChannelColor* buffer) {
    if (opaque) {
        for (int32_t i = 0; i < n; ++i) buffer[i] = texelToColor(texels[i]);
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        uint32_t t = texels[i];
        uint32_t inverse = 256 - (t >> 24);
        ChannelColor& d = buffer[i];
        d = ChannelColor{static_cast<uint16_t>((t & 0xFF) + ((d.blue * inverse) >> 8)),
                         static_cast<uint16_t>(((t >> 8) & 0xFF) + ((d.green * inverse) >> 8)),
                         static_cast<uint16_t>(((t >> 16) & 0xFF) + ((d.red * inverse) >> 8)),
                         static_cast<uint16_t>((t >> 24) + ((d.alpha * inverse) >> 8))};
    }
}

#if defined(__SSE2__)
void composeTexelsVector(const uint32_t* texels, int32_t n, bool opaque, ChannelColor* buffer) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(256);
    int32_t i = 0;
    for (; i + 2 <= n; i += 2) {
        // Loads two texels (8 bytes) and widens each byte to a 16-bit lane, so each half of the
        // register matches one ChannelColor of four 16-bit channels in blue, green, red, alpha
        // order. The stores rely on that layout.
        __m128i source = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(texels + i)), zero);
        __m128i* at = reinterpret_cast<__m128i*>(buffer + i);
        if (opaque) {
            _mm_storeu_si128(at, source);
            continue;
        }
        // 256 - alpha of each pixel in all four of its lanes.
        __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(source, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        __m128i factor = _mm_sub_epi16(full, alpha);
        __m128i dst = _mm_loadu_si128(at);
        // For destination channels up to 255 the product stays below 65536, so the low 16 bits
        // kept by the multiply and the logical shift give the scalar result.
        _mm_storeu_si128(at, _mm_add_epi16(source, _mm_srli_epi16(_mm_mullo_epi16(dst, factor), 8)));
    }
    // An odd last pixel, or every pixel when n is below 2, goes through the scalar form.
    composeTexelsScalar(texels + i, n - i, opaque, buffer + i);
}
#else
void composeTexelsVector(const uint32_t* texels, int32_t n, bool opaque, ChannelColor* buffer) {
    composeTexelsScalar(texels, n, opaque, buffer);
}
#endif

}  // namespace vexa
