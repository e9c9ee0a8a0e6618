// The target pixel values a solid paint writes: its color in the target's format, or a
// 4x4 pattern of two values for highlights and for palette targets that dither solids.
#pragma once

#include <cstdint>

#include "base/geometry_types.h"
#include "render/render_target.h"

namespace vexa {

// The 17 pattern masks with 16, 15, ..., 0 bits set.
extern const uint16_t kSolidDitherMasks[17];

// A color as one target pixel value (palette targets: the nearest entry).
uint32_t targetPixelValue(const RenderTarget& target, const ChannelColor& color);

SolidPattern solidPattern(const RenderTarget& target, const ChannelColor& color, uint8_t highlightMode,
                          bool ditherSolids);

}  // namespace vexa
