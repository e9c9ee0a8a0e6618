// 32-bit premultiplied pixels (bytes blue, green, red, alpha) and the format table.
#include <cstring>

#include "render/pixel_format_32.h"

namespace vexa {

namespace {

void readSpan32(const RenderTarget& target, int32_t y, int32_t x, int32_t count, ChannelColor* out) {
    const uint32_t* p = pixels32(target, y, x);
    // Each pixel is spread into 16-bit lanes and then into a ChannelColor.
    for (int32_t i = 0; i < count; ++i) out[i] = lanesToColor(pixelToLanes(p[i]));
}

void writeSpan32(const RenderTarget& target, int32_t y, int32_t x, int32_t count, const ChannelColor* in) {
    uint32_t* p = pixels32(target, y, x);
    for (int32_t i = 0; i < count; ++i) p[i] = lanesToPixel(colorToLanes(in[i]));
}

void fillSpan32(const RenderTarget& target, int32_t y, int32_t x0, int32_t x1, uint64_t lanes) {
    uint32_t* p = pixels32(target, y, x0);
    // The color is converted to a pixel once, outside the loop.
    uint32_t value = lanesToPixel(lanes);
    for (int32_t i = 0, n = x1 - x0; i < n; ++i) p[i] = value;
}

void blendSpan32(const RenderTarget& target, int32_t y, int32_t x0, int32_t x1, uint64_t lanes) {
    uint32_t* p = pixels32(target, y, x0);
    uint32_t src = lanesToPixel(lanes);
    // Source pixels are premultiplied, so only the destination is scaled; alpha 255 gives 1
    // (destination times 1/256), and alpha 0 gives 256, which keeps it.
    uint32_t inverse = 256 - (src >> 24);
    // Two channels share each 32-bit word; a channel of at most 255 times at most 256 is at most
    // 65280, so one product never carries into the other.
    uint32_t srcBlueRed = src & 0x00FF00FFu;
    uint32_t srcGreenAlpha = (src >> 8) & 0x00FF00FFu;
    for (int32_t i = 0, n = x1 - x0; i < n; ++i) p[i] = blendPixel32(srcBlueRed, srcGreenAlpha, inverse, p[i]);
}

uint64_t readPixel32(const RenderTarget& target, int32_t y, int32_t x) { return pixelToLanes(*pixels32(target, y, x)); }

void writePixel32(const RenderTarget& target, int32_t y, int32_t x, uint64_t lanes) {
    *pixels32(target, y, x) = lanesToPixel(lanes);
}

// fillPattern32 and storeTexels32 are shared with the vector table.
const PixelFormatProcs kFormat32 = {readSpan32,  writeSpan32,  fillSpan32,         blendSpan32,
                                    readPixel32, writePixel32, fillPattern32, storeTexels32};

}  // namespace

// pattern.a and pattern.b are raw 32-bit pixels, written unchanged.
void fillPattern32(const RenderTarget& target, int32_t y, int32_t x0, int32_t x1, const SolidPattern& pattern) {
    uint32_t* p = pixels32(target, y, x0);
    if (pattern.mask == 0xFFFF) {
        for (int32_t i = 0, n = x1 - x0; i < n; ++i) p[i] = pattern.a;
        return;
    }
    for (int32_t x = x0; x < x1; ++x) p[x - x0] = patternBit(target, pattern.mask, x, y) ? pattern.a : pattern.b;
}

void storeTexels32(const RenderTarget& target, int32_t y, int32_t x, int32_t count, const uint32_t* texels) {
    // Texels are copied unchanged as pixels; a count of 0 copies nothing.
    std::memcpy(pixels32(target, y, x), texels, sizeof(uint32_t) * static_cast<size_t>(count));
}

const PixelFormatProcs* pixelFormat32Procs() { return &kFormat32; }

}  // namespace vexa
