// 16-bit pixel formats 4 (5-5-5) and 5 (5-6-5).
#include "render/pixel_format_16.h"


namespace vexa {

namespace {

// Picks the 5-6-5 or 5-5-5 encoder at compile time; d is the dither value added to each channel
// before it is reduced.
template <bool kGreen6>
uint16_t encode(const ChannelColor& c, uint32_t d) {
    return kGreen6 ? encode565(c.red, c.green, c.blue, d) : encode555(c.red, c.green, c.blue, d);
}

template <bool kGreen6>
void readSpan(const RenderTarget& target, int32_t y, int32_t x, int32_t count, ChannelColor* out) {
    const uint16_t* p = pixels16(target, y, x);
    for (int32_t i = 0; i < count; ++i) {
        uint32_t v = p[i];
        // In 5-6-5 green is 6 bits at bit 5 and red is the top 5 bits; in 5-5-5 red is masked at
        // bits 10-14, so bit 15 is ignored.
        uint32_t g = kGreen6 ? expand6((v >> 5) & 63) : expand5((v >> 5) & 31);
        uint32_t r = kGreen6 ? expand5(v >> 11) : expand5((v >> 10) & 31);
        // Fields are blue, green, red, alpha, and alpha is always 255; a 5-bit 31 reads back as
        // 255 and 16 as 135.
        out[i] = ChannelColor{static_cast<uint16_t>(expand5(v & 31)), static_cast<uint16_t>(g),
                              static_cast<uint16_t>(r), 255};
    }
}

template <bool kGreen6>
void writeSpan(const RenderTarget& target, int32_t y, int32_t x, int32_t count, const ChannelColor* in) {
    uint16_t* p = pixels16(target, y, x);
    // Without dithering every pixel is encoded with 0, which skips the dither table lookup per
    // pixel.
    if (target.ditherMode == kDitherNone) {
        for (int32_t i = 0; i < count; ++i) p[i] = encode<kGreen6>(in[i], 0);
        return;
    }
    // The dither value depends on x + i and y, so the pattern stays tied to the pixel position
    // across spans.
    for (int32_t i = 0; i < count; ++i) p[i] = encode<kGreen6>(in[i], dither16At(target, x + i, y));
}

template <bool kGreen6, WriteSpanFn kWrite>
void fillSpan(const RenderTarget& target, int32_t y, int32_t x0, int32_t x1, uint64_t lanes) {
    // Undithered, one encoded value serves the whole span; dithered pixels can differ, so the span
    // goes through the format's own writer in chunks.
    if (target.ditherMode == kDitherNone) {
        uint16_t value = encode<kGreen6>(lanesToColor(lanes), 0);
        uint16_t* p = pixels16(target, y, x0);
        for (int32_t i = 0, n = x1 - x0; i < n; ++i) p[i] = value;
        return;
    }
    fillByWriting(kWrite, target, y, x0, x1, lanes);
}

template <bool kGreen6, WriteSpanFn kWrite>
void blendSpan(const RenderTarget& target, int32_t y, int32_t x0, int32_t x1, uint64_t lanes) {
    // Pixels are read back as expanded colors, blended, and written with the same writer, so
    // dithering is applied again.
    blendByReadingAndWriting(readSpan<kGreen6>, kWrite, target, y, x0, x1, lanes);
}

template <bool kGreen6>
uint64_t readPixel(const RenderTarget& target, int32_t y, int32_t x) {
    return readOnePixel(readSpan<kGreen6>, target, y, x);
}

template <bool kGreen6>
void writePixel(const RenderTarget& target, int32_t y, int32_t x, uint64_t lanes) {
    *pixels16(target, y, x) = encode<kGreen6>(lanesToColor(lanes), dither16At(target, x, y));
}

// pattern.a and pattern.b are stored as they are, so they must already be in the target's 16-bit
// encoding; for the same reason both formats share this function.
void fillPattern(const RenderTarget& target, int32_t y, int32_t x0, int32_t x1, const SolidPattern& pattern) {
    uint16_t* p = pixels16(target, y, x0);
    // A mask of 0xFFFF has every bit set, so every pixel takes pattern.a and the per-pixel bit
    // test is skipped.
    if (pattern.mask == 0xFFFF) {
        for (int32_t i = 0, n = x1 - x0; i < n; ++i) p[i] = static_cast<uint16_t>(pattern.a);
        return;
    }
    for (int32_t x = x0; x < x1; ++x) {
        p[x - x0] = static_cast<uint16_t>(patternBit(target, pattern.mask, x, y) ? pattern.a : pattern.b);
    }
}

template <bool kGreen6>
void storeTexels(const RenderTarget& target, int32_t y, int32_t x, int32_t count, const uint32_t* texels) {
    uint16_t* p = pixels16(target, y, x);
    for (int32_t i = 0; i < count; ++i) {
        uint32_t t = texels[i];
        // Texels are read as red in bits 16-23, green in 8-15 and blue in 0-7; bits 24-31 are
        // ignored and no dither is added.
        uint32_t b = t & 0xFF, g = (t >> 8) & 0xFF, r = (t >> 16) & 0xFF;
        p[i] = kGreen6 ? encode565(r, g, b, 0) : encode555(r, g, b, 0);
    }
}

// Entries are the span reader, span writer, fill, blend, pixel reader, pixel writer, pattern fill
// and texel store.
const PixelFormatProcs kFormat555 = {readSpan<false>,
                                     writeSpan<false>,
                                     fillSpan<false, writeSpan<false>>,
                                     blendSpan<false, writeSpan<false>>,
                                     readPixel<false>,
                                     writePixel<false>,
                                     fillPattern,
                                     storeTexels<false>};
const PixelFormatProcs kFormat565 = {readSpan<true>,
                                     writeSpan<true>,
                                     fillSpan<true, writeSpan<true>>,
                                     blendSpan<true, writeSpan<true>>,
                                     readPixel<true>,
                                     writePixel<true>,
                                     fillPattern,
                                     storeTexels<true>};

#if defined(__SSE2__)
// The vector tables differ only in the span writer, which dithered fills and blends also use
// through their template argument.
const PixelFormatProcs kFormat555Vector = {readSpan<false>,
                                           writeSpan555Vector,
                                           fillSpan<false, writeSpan555Vector>,
                                           blendSpan<false, writeSpan555Vector>,
                                           readPixel<false>,
                                           writePixel<false>,
                                           fillPattern,
                                           storeTexels<false>};
const PixelFormatProcs kFormat565Vector = {readSpan<true>,
                                           writeSpan565Vector,
                                           fillSpan<true, writeSpan565Vector>,
                                           blendSpan<true, writeSpan565Vector>,
                                           readPixel<true>,
                                           writePixel<true>,
                                           fillPattern,
                                           storeTexels<true>};
#endif

}  // namespace

// Any format other than kPixelFormat565 gets a 5-5-5 table; without SSE2, vectorUnit has no
// effect.
const PixelFormatProcs* pixelFormat16Procs(int32_t format, bool vectorUnit) {
#if defined(__SSE2__)
    if (vectorUnit) return format == kPixelFormat565 ? &kFormat565Vector : &kFormat555Vector;
#endif
    return format == kPixelFormat565 ? &kFormat565 : &kFormat555;
}

}  // namespace vexa
