// Any render target's pixels as 32-bit premultiplied colors (bytes blue, green, red,
// alpha): palette targets through their palette, 16- and 24-bit targets through their
// bit layout. What the PNG writer stores.
#pragma once

#include <cstdint>

#include "render/render_target.h"

namespace vexa {

// Row y (width pixels) into out. False for an unknown format or a palette target
// without a palette.
bool expandTargetRow(const RenderTarget& target, int32_t y, uint32_t* out);

}  // namespace vexa
