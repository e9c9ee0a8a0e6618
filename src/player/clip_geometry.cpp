/*
 * Converts between a clip's 16.16 fixed matrix, where a column length of 65536 means 100%, and the
 * script-facing scale, rotation and size. ScriptTransform caches the scale percentages and both
 * axis angles; recomposeMatrix rebuilds the matrix from it and keeps the skew, the gap between the
 * y-axis and x-axis angles. The legacy functions work on the matrix directly, without the cache.
 * Bounds are gathered recursively through children.
 */
#include "player/clip_geometry.h"

#include <cmath>
#include <cstdint>

#include "player/composition/stage_walk.h"
#include "render/geometry.h"

namespace vexa {
namespace {

// Lengths of matrix columns count up to this in legacy numeric code (percentages stay
// within 32 bits).
constexpr int32_t kLongestLegacyColumn = 21474836;
// Legacy scale writes that change a column's length by this much or less do nothing.
constexpr int32_t kLegacyScaleTolerance = 16;

Fixed degreesToFixed(double degrees) { return toFixedSaturated(degrees * 65536.0); }

int32_t columnLength(const Matrix& m, bool secondColumn) {
    return secondColumn ? vectorLength(m.c, m.d) : vectorLength(m.a, m.b);
}

// Differences are taken in double, so wide rectangles cannot overflow.
double extent(const Rect& r, bool height) {
    if (r.isEmpty()) return 0;
    return height ? static_cast<double>(r.ymax) - r.ymin : static_cast<double>(r.xmax) - r.xmin;
}

// Each child's bounds use its matrix concatenated with the matrix passed in.
Rect contentBounds(const DisplayObject& node, const Matrix& matrix) {
    Rect bounds = transformRect(matrix, composition::localBounds(node));
    for (const DisplayObject* child = node.firstChild; child; child = child->next) {
        Matrix childMatrix;
        matrixConcat(child->matrix, matrix, childMatrix);
        bounds = rectUnion(bounds, contentBounds(*child, childMatrix));
    }
    return bounds;
}

}  // namespace

ScriptTransform& scriptTransformOf(DisplayObject& clip) {
    ScriptTransform& t = clip.scriptTransform;
    // A matrix with a = 65536 and b = 0 gives xScale 100 and xAxisAngle 0.
    if (t.valid) return t;
    const Matrix& m = clip.matrix;
    t.xScale = vectorLength(m.a, m.b) * 100.0 / 65536.0;
    t.yScale = vectorLength(m.c, m.d) * 100.0 / 65536.0;
    t.xAxisAngle = fixedAtan2(m.b, m.a);
    // The y axis is read as (-c, d), so an unrotated matrix gives the same angle, 0, for both
    // axes.
    t.yAxisAngle = fixedAtan2(wrapNeg(m.c), m.d);
    t.rotation = t.xAxisAngle / 65536.0;
    t.valid = true;
    return t;
}

void recomposeMatrix(DisplayObject& clip) {
    const ScriptTransform& t = scriptTransformOf(clip);
    const Fixed r = degreesToFixed(t.rotation);
    // The y angle is the rotation plus the old skew; without skew, rk equals r.
    const Fixed rk = wrapAdd(r, wrapSub(t.yAxisAngle, t.xAxisAngle));
    const Fixed sx = toFixedSaturated(t.xScale / 100.0 * 65536.0);
    const Fixed sy = toFixedSaturated(t.yScale / 100.0 * 65536.0);
    setScaleAndRotation(clip.matrix, sx, sy, r, rk);
}

void setScaleAndRotation(Matrix& m, Fixed xScale, Fixed yScale, Fixed xAngle, Fixed yAngle) {
    m.a = fixedMul(fixedCos(xAngle), xScale);
    m.b = fixedMul(fixedSin(xAngle), xScale);
    m.c = fixedMul(wrapNeg(fixedSin(yAngle)), yScale);
    m.d = fixedMul(fixedCos(yAngle), yScale);
}

// Result lies in (-180, 180]: 270 gives -90, -180 gives 180, 540 gives 180.
double reducedRotation(double degrees) {
    double r = std::fmod(degrees, 360.0);
    if (r > 180) r -= 360;
    else if (r <= -180) r += 360;
    return r;
}

double legacyScale(const Matrix& m, bool secondColumn) {
    const int32_t length = columnLength(m, secondColumn);
    // With the cap, length times 100 stays below 2^31. A length of 131072 gives 200.
    return (length < kLongestLegacyColumn ? length : kLongestLegacyColumn) * 100 / 65536.0;
}

void setLegacyScale(Matrix& m, bool secondColumn, double percent) {
    const int32_t length = toFixedSaturated(percent / 100.0 * 65536.0);
    const int32_t old = columnLength(m, secondColumn);
    // The difference is taken in 64 bits so it cannot overflow.
    if (std::abs(int64_t{length} - old) <= kLegacyScaleTolerance) return;
    Fixed& x = secondColumn ? m.c : m.a;
    Fixed& y = secondColumn ? m.d : m.b;
    const Point column = setVectorLength(Point{x, y}, length);
    x = column.x;
    y = column.y;
}

double legacyRotation(const Matrix& m) { return fixedAtan2(m.b, m.a) / 65536.0; }

void setLegacyRotation(Matrix& m, double degrees) {
    // Both angles are read before the change, so the skew between them survives.
    const Fixed xAngle = fixedAtan2(m.b, m.a);
    const Fixed yAngle = fixedAtan2(wrapNeg(m.c), m.d);
    const Fixed r = degreesToFixed(reducedRotation(degrees));
    const Point x = polarPoint(vectorLength(m.a, m.b), r);
    const Point y = polarPoint(vectorLength(m.c, m.d), wrapAdd(r, wrapSub(yAngle, xAngle)));
    m.a = x.x;
    m.b = x.y;
    m.c = wrapNeg(y.y);
    m.d = y.x;
}

Rect boundsInParent(const DisplayObject& clip) { return contentBounds(clip, clip.matrix); }

Rect boundsUnder(const DisplayObject& clip, const Matrix& matrix) { return contentBounds(clip, matrix); }

double sizeInParent(const DisplayObject& clip, bool height) { return extent(boundsInParent(clip), height); }

// The other dimension is measured first. With scales reset to 100, keeping rotation, the target is
// set: unscaled width 500 twips and target 1000 gives xScale 200. The other axis is scaled to keep
// its old extent, or keeps its old scale when its unscaled extent is zero.
void setSize(DisplayObject& clip, bool height, double twips) {
    ScriptTransform& t = scriptTransformOf(clip);
    const Rect scaled = boundsInParent(clip);
    const double otherSize = extent(scaled, !height);
    // Measured again with rotation only.
    const double keptX = t.xScale;
    const double keptY = t.yScale;
    t.xScale = t.yScale = 100;
    recomposeMatrix(clip);
    const Rect unscaled = boundsInParent(clip);
    const double size = extent(unscaled, height);
    const double other = extent(unscaled, !height);
    const double scale = size == 0 ? 0 : 100 * twips / size;
    const double otherScale = other == 0 ? (height ? keptX : keptY) : 100 * otherSize / other;
    t.xScale = height ? otherScale : scale;
    t.yScale = height ? scale : otherScale;
    recomposeMatrix(clip);
}

}  // namespace vexa
