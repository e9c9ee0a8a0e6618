// The off-screen stage bitmap: 32 bits per pixel, bytes blue, green, red, alpha,
// premultiplied, as large as the stage area, rows a multiple of 4 pixels long.
#pragma once

#include <cstdint>

namespace vexa {

struct OffscreenBuffer {
    OffscreenBuffer() = default;
    ~OffscreenBuffer();
    OffscreenBuffer(const OffscreenBuffer&) = delete;
    OffscreenBuffer& operator=(const OffscreenBuffer&) = delete;

    // A zero-filled buffer of the size; false (and the buffer empty) when the size is not
    // positive or memory runs out.
    bool create(int32_t width, int32_t height);
    void release();
    bool exists() const { return bits != nullptr; }

    uint8_t* bits = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;
};

}  // namespace vexa
