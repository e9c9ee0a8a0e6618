// Text selection highlights: applied to the colors of a span after its bottom paint has
// filled them.
#pragma once

#include <cstdint>

#include "base/geometry_types.h"
#include "render/render_target.h"

namespace vexa {

// The 4x4 mask of highlight mode 2; mode 3 selects every pixel.
constexpr uint16_t kHighlightMask = 0x7FDF;

// Mode 1: every pixel becomes c / 2 + 128 per color channel, alpha 255. Modes 2 and 3:
// the pixels the mask selects become c / 4 + 191, alpha 255. buffer holds [x0, x0 + count)
// of row y.
void applyHighlight(uint8_t mode, const RenderTarget& target, int32_t y, int32_t x0, int32_t count,
                    ChannelColor* buffer);

}  // namespace vexa
