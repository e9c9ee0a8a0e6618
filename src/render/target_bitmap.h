// An off-screen bitmap in any target pixel format that owns its pixels and, for palette
// formats, the standard palette of its depth.
#pragma once

#include <cstdint>

#include "render/render_target.h"

namespace vexa {

class TargetBitmap {
public:
    TargetBitmap() = default;
    ~TargetBitmap() { release(); }
    TargetBitmap(const TargetBitmap&) = delete;
    TargetBitmap& operator=(const TargetBitmap&) = delete;

    // Pixels cleared to zero, rows padded to 32 bits, top row first. False for an unknown
    // format, an empty or oversized bitmap, or when memory runs out.
    bool create(int32_t format, int32_t width, int32_t height);
    void release();

    RenderTarget& target() { return target_; }
    const RenderTarget& target() const { return target_; }

private:
    RenderTarget target_;
    Palette* palette_ = nullptr;
};

}  // namespace vexa
