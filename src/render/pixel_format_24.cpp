// 24-bit pixels: bytes blue, green, red; read back opaque.
#include "render/pixel_format_common.h"

namespace vexa {

namespace {

uint8_t* pixels24(const RenderTarget& target, int32_t y, int32_t x) {
    // Three bytes per pixel; the intptr_t cast keeps the byte offset in pointer width.
    return targetRow(target, y) + 3 * static_cast<intptr_t>(target.xOrigin + x);
}

void readSpan(const RenderTarget& target, int32_t y, int32_t x, int32_t count, ChannelColor* out) {
    const uint8_t* p = pixels24(target, y, x);
    // Bytes are blue, green, red, and alpha is always 255.
    for (int32_t i = 0; i < count; ++i, p += 3) out[i] = ChannelColor{p[0], p[1], p[2], 255};
}

void writeSpan(const RenderTarget& target, int32_t y, int32_t x, int32_t count, const ChannelColor* in) {
    uint8_t* p = pixels24(target, y, x);
    for (int32_t i = 0; i < count; ++i, p += 3) {
        // Each cast keeps only a channel's low 8 bits.
        p[0] = static_cast<uint8_t>(in[i].blue);
        p[1] = static_cast<uint8_t>(in[i].green);
        p[2] = static_cast<uint8_t>(in[i].red);
    }
}

void fillSpan(const RenderTarget& target, int32_t y, int32_t x0, int32_t x1, uint64_t lanes) {
    // There is no direct fill; the color goes through writeSpan in chunks.
    fillByWriting(writeSpan, target, y, x0, x1, lanes);
}

void blendSpan(const RenderTarget& target, int32_t y, int32_t x0, int32_t x1, uint64_t lanes) {
    blendByReadingAndWriting(readSpan, writeSpan, target, y, x0, x1, lanes);
}

uint64_t readPixel(const RenderTarget& target, int32_t y, int32_t x) { return readOnePixel(readSpan, target, y, x); }

void writePixel(const RenderTarget& target, int32_t y, int32_t x, uint64_t lanes) {
    writeOnePixel(writeSpan, target, y, x, lanes);
}

void fillPattern(const RenderTarget& target, int32_t y, int32_t x0, int32_t x1, const SolidPattern& pattern) {
    uint8_t* p = pixels24(target, y, x0);
    for (int32_t x = x0; x < x1; ++x, p += 3) {
        // Pattern values are taken as words with blue in the low byte, green next and red above,
        // and are stored in that byte order.
        uint32_t v = pattern.mask == 0xFFFF || patternBit(target, pattern.mask, x, y) ? pattern.a : pattern.b;
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v >> 16);
    }
}

// The texel store is null, so this format has no texel path.
const PixelFormatProcs kFormat24 = {readSpan, writeSpan, fillSpan, blendSpan, readPixel, writePixel, fillPattern, nullptr};

}  // namespace

const PixelFormatProcs* pixelFormat24Procs() { return &kFormat24; }

}  // namespace vexa
