// Preparing paints: the span procedures and tables each paint kind colors pixels with.
#pragma once

#include "render/paint.h"

namespace vexa {

class Rasterizer;

// Sets the paint's direct, blend and per-pixel procedures for the rasterizer's target
// format. Solid paints draw their color. Mask paints draw nothing. Gradient and bitmap
// paints have no color tables yet, which draws nothing (the fallback for a missing ramp
// or missing bitmap pixels). Paints that draw nothing are marked transparent so they hide
// nothing beneath them.
void preparePaint(Paint& paint, const Rasterizer& rasterizer);

}  // namespace vexa
