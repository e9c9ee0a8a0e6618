// The geometry of clips as scripts see it: the script transform cache made from the
// matrix, the matrix recomposed from scale and rotation, the fixed-point forms of legacy
// numeric code, and the size of a clip in its parent's coordinates.
#pragma once

#include <cstdint>

#include "base/geometry_types.h"
#include "movie/display_object.h"

namespace vexa {

// The clip's cached scale and rotation, made from its matrix when the timeline placed or
// moved it since they were last asked for.
ScriptTransform& scriptTransformOf(DisplayObject& clip);
// The matrix from the cached scale and rotation; the translation and axis angles stay.
void recomposeMatrix(DisplayObject& clip);
// The matrix's four terms from two scales (16.16) and the angles of its two axes (16.16
// degrees); the translation stays.
void setScaleAndRotation(Matrix& m, Fixed xScale, Fixed yScale, Fixed xAngle, Fixed yAngle);
// Degrees reduced into (-180, 180].
double reducedRotation(double degrees);

// Legacy numeric code: the scale in percent of the matrix's first column (or second),
// capped; rescaling a column keeping its angle when its length changes by more than 16;
// the angle of the first column; rotating both columns keeping lengths and angle difference.
double legacyScale(const Matrix& m, bool secondColumn);
void setLegacyScale(Matrix& m, bool secondColumn, double percent);
double legacyRotation(const Matrix& m);
void setLegacyRotation(Matrix& m, double degrees);

// The bounds of the clip and everything below it in its parent's coordinates (twips).
Rect boundsInParent(const DisplayObject& clip);
// The same bounds under any matrix from the clip's own coordinates.
Rect boundsUnder(const DisplayObject& clip, const Matrix& matrix);
// Its width (or height) in twips; 0 for empty bounds.
double sizeInParent(const DisplayObject& clip, bool height);
// Sets the clip's width (or height) in twips through its scale, the other axis keeping
// its size. The caller leaves out negative sizes.
void setSize(DisplayObject& clip, bool height, double twips);

// A double truncated toward zero and held within 32 bits (NaN gives 0): 16.16 terms and twips.
inline int32_t toFixedSaturated(double value) {
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

}  // namespace vexa
