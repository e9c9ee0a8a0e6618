// Preparing paints: the span procedures and tables each paint kind colors pixels with.
#pragma once

#include "render/paint.h"

namespace vexa {

class Rasterizer;

// Sets the paint's direct, blend and per-pixel procedures for the rasterizer's target
// and settings. Solid paints draw their color (as a 4x4 pattern of target pixels for
// highlights and dithered palette targets); gradients draw from their ramp; bitmaps
// sample their decoded pixels. Mask paints, gradients without a ramp and bitmaps without
// pixels draw nothing and are marked transparent so they hide nothing beneath them.
// Called again when the target or settings change; tables already made are kept.
// A change of highlightMode needs preparePaint again.
void preparePaint(Paint& paint, const Rasterizer& rasterizer);

// Returns the paint's ramp and lookup table to their pools and unlocks its bitmap.
void releasePaint(Paint& paint);

}  // namespace vexa
