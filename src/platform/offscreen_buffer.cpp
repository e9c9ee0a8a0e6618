/*
 * Allocates and frees the zero-filled pixels of OffscreenBuffer with calloc and free, keeping
 * bits, width, height and rowBytes together: all zero whenever the buffer is empty.
 */
#include "platform/offscreen_buffer.h"

#include <cstdlib>

namespace vexa {

namespace {
// Larger stages than this are refused rather than allocated.
constexpr int32_t kMaxSide = 16384;
}  // namespace

OffscreenBuffer::~OffscreenBuffer() { release(); }

bool OffscreenBuffer::create(int32_t newWidth, int32_t newHeight) {
    // Released first, so a refused or failed create leaves the buffer empty.
    release();
    if (newWidth <= 0 || newHeight <= 0 || newWidth > kMaxSide || newHeight > kMaxSide) return false;
    // Rows rounded up to a multiple of 4 pixels: width 5 gives 8 pixels, 32 row bytes.
    int32_t rowPixels = (newWidth + 3) & ~3;
    size_t size = static_cast<size_t>(rowPixels) * 4 * static_cast<size_t>(newHeight);
    bits = static_cast<uint8_t*>(std::calloc(size, 1));
    if (!bits) return false;
    width = newWidth;
    height = newHeight;
    rowBytes = rowPixels * 4;
    return true;
}

void OffscreenBuffer::release() {
    std::free(bits);
    bits = nullptr;
    width = height = rowBytes = 0;
}

}  // namespace vexa
