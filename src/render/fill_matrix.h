// The fill matrix of gradient and bitmap paints: style matrix, then the instance matrix,
// brought from device sub-pixels to pixels and inverted, so that device pixels map back
// into the gradient square (x256) or onto bitmap pixels (16.16).
#pragma once

#include <cstdint>

#include "base/geometry_types.h"

namespace vexa {

// Translations are taken x256 for gradients and x65536 for bitmaps. Bitmaps whose
// translations do not fit after scaling compose in floating point. Movies of version 7
// and later scale by 1/m after composing, earlier ones before.
Matrix gradientInverseMatrix(const Matrix& style, const Matrix& object, int32_t samplingFactor, int32_t version);
Matrix bitmapInverseMatrix(const Matrix& style, const Matrix& object, int32_t samplingFactor, int32_t version);

}  // namespace vexa
