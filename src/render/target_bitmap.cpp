/*
 * Owns a bitmap's zeroed pixel buffer and, for palette formats, a palette filled by
 * makeStandardPalette, and publishes both through its RenderTarget. create releases the old
 * buffers first and leaves the object empty on any failure. The destructor also calls release.
 */
#include "render/target_bitmap.h"

#include <cstring>

#include "base/memory_pools.h"
#include "render/palette.h"

namespace vexa {

bool TargetBitmap::create(int32_t format, int32_t width, int32_t height) {
    release();
    int32_t bits = bitsPerPixel(format);
    if (bits == 0 || width <= 0 || height <= 0) return false;
    // Rows round up to whole 32-bit words. Example: width 10 at 4 bits is 40 bits, and (40 + 31) /
    // 32 = 2 words gives 8 bytes.
    int64_t rowBytes = ((static_cast<int64_t>(width) * bits + 31) / 32) * 4;
    int64_t size = rowBytes * height;
    // Keeps rowBytes within int32 and the buffer at most 2^31 bytes.
    if (rowBytes > INT32_MAX || size > (int64_t(1) << 31)) return false;
    auto* pixels = static_cast<uint8_t*>(engineAlloc(static_cast<size_t>(size)));
    if (!pixels) return false;
    std::memset(pixels, 0, static_cast<size_t>(size));
    if (isPaletteFormat(format)) {
        palette_ = static_cast<Palette*>(engineAlloc(sizeof(Palette)));
        if (!palette_) {
            engineFree(pixels);
            return false;
        }
        makeStandardPalette(*palette_, format);
    }
    target_ = RenderTarget{};
    target_.bits = pixels;
    target_.rowBytes = static_cast<int32_t>(rowBytes);
    target_.width = width;
    target_.height = height;
    target_.format = format;
    target_.palette = palette_;
    return true;
}

void TargetBitmap::release() {
    engineFree(target_.bits);
    engineFree(palette_);
    palette_ = nullptr;
    target_ = RenderTarget{};
}

}  // namespace vexa
