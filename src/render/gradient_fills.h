// Linear and radial gradient paints: the 257-entry color ramp, the ramp index of a
// device pixel, and the span procedures.
#pragma once

#include <cstdint>

#include "render/paint.h"

namespace vexa {

class Rasterizer;

// Fills ramp[0..256] from the paint's stops, premultiplied (bytes blue, green, red, alpha).
void buildGradientRamp(const Paint& paint, uint32_t* ramp);

// Ramp indexes of gradient coordinates x256.
int32_t linearRampIndex(int64_t x);
int32_t radialRampIndex(int32_t x, int32_t y);
// The largest n in 0..256 with min(n * n, 0xFFFF) <= squares, searched from a guess.
int32_t radialIndexFromSquares(int64_t squares, int32_t guess);

// Sets the inverse matrix, the ramp and the procedures; without a ramp (or stops) the
// paint draws nothing.
void prepareGradientPaint(Paint& paint, const Rasterizer& rasterizer);

}  // namespace vexa
