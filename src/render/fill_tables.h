// The tables paints keep while they are in use: gradient ramps and the color lookup
// tables of bitmap color transforms, taken from the pools of the paint's RenderPools (or
// from the allocator for a paint made elsewhere) and returned by releasePaint (fills.h).
#pragma once

#include <cstdint>

#include "render/paint.h"

namespace vexa {

// Null when the pool is exhausted.
uint32_t* takeRamp(Paint& paint);
uint8_t* takeColorTable(Paint& paint);

}  // namespace vexa
