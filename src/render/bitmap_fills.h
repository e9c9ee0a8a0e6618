// Bitmap paints: the inverse fill matrix onto bitmap pixels, sampling, the color
// transform table, the fast copy and the span procedures.
#pragma once

#include "render/paint.h"

namespace vexa {

class Rasterizer;

// Whether the inverse matrix copies pixels one to one (no smoothing needed).
bool isPixelExactCopy(const Matrix& inverse);

// Sets everything a bitmap paint draws with; without pixels (or a sampler for the
// bitmap's format) the paint draws nothing.
void prepareBitmapPaint(Paint& paint, const Rasterizer& rasterizer);

}  // namespace vexa
