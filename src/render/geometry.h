// Integer geometry of the drawing path: 16.16 products and quotients, lengths, table
// sine/cosine/arctangent, point and curve transforms, inclusive rectangles, matrix
// concatenation and inversion, and color transforms. Every product is rounded on its own
// so results match bit for bit wherever they are used.
#pragma once

#include <cstdint>

#include "base/geometry_types.h"

namespace vexa {

// Two's-complement wrapping sums: the drawing path is 32-bit integer arithmetic and
// out-of-range data must wrap, not invoke undefined behaviour.
constexpr int32_t wrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t wrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
constexpr int32_t wrapNeg(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }
// (a + b) >> 1 without overflow.
constexpr int32_t halfSum(int32_t a, int32_t b) {
    return static_cast<int32_t>((static_cast<int64_t>(a) + b) >> 1);
}

constexpr Fixed kDegree = 0x10000;
constexpr Fixed kSaturatedPositive = 0x7FFFFFFF;
constexpr Fixed kSaturatedNegative = static_cast<Fixed>(0x80000000u);

// ---- Scalar arithmetic -------------------------------------------------------------

// (a*b) >> 16, rounded to nearest with halves towards +infinity.
Fixed fixedMul(int32_t a, int32_t b);
// (a << 16) / b rounded on magnitudes (halves away from zero), saturating.
Fixed fixedDiv(int32_t a, int32_t b);
// fixedDiv with n fractional bits (0..30).
int32_t fixedDivBits(int32_t a, int32_t b, int32_t n);
// |x| + |y| - min(|x|, |y|)/2.
int32_t fastLength(int32_t x, int32_t y);
// sqrt(x^2 + y^2) through the interpolated length table.
int32_t vectorLength(int32_t x, int32_t y);
// Angles in degrees as Fixed.
Fixed fixedSin(Fixed angle);
Fixed fixedCos(Fixed angle);
// Arctangent in degrees of a Fixed ratio.
Fixed atanDegrees(Fixed t);
// Angle of the vector (x, y) in degrees, in (-180, 180].
Fixed fixedAtan2(int32_t y, int32_t x);

// ---- Points and curves ---------------------------------------------------------------

Point transformPoint(const Matrix& m, Point p);
Point transformVector(const Matrix& m, Point p);
// A stroke width in twips to device units.
int32_t transformWidth(const Matrix& m, int32_t width);
Point scalePoint(Point p, Fixed factor);
// p + (q - p)*t per coordinate.
Point interpolatePoint(Point p, Point q, Fixed t);
Point polarPoint(int32_t radius, Fixed angle, Point centre = {});
// v scaled to length L (unchanged when v has no length).
Point setVectorLength(Point v, int32_t length);
// Angle of q seen from p, degrees.
Fixed pointAngle(Point p, Point q);
int32_t pointDistance(Point p, Point q);
int32_t pointDistanceFast(Point p, Point q);

void curveSplitHalf(const Curve& c, Curve& first, Curve& second);
void curveSplitAt(const Curve& c, Fixed t, Curve& first, Curve& second);
Curve curveReverse(const Curve& c);
Curve curveFromLine(Point from, Point to);
Rect curveBounds(const Curve& c);
int32_t curveFlatness(const Curve& c);

// ---- Rectangles (inclusive bounds) -------------------------------------------------

Rect rectFromPoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
constexpr Rect rectEmpty() { return Rect{}; }
constexpr Rect rectEverything() {
    return Rect{kRectEverythingMin, kRectEverythingMax, kRectEverythingMin, kRectEverythingMax};
}
constexpr Rect rectOfPoint(Point p) { return Rect{p.x, p.x, p.y, p.y}; }
Rect rectTranslate(const Rect& r, int32_t dx, int32_t dy);
Rect rectInset(const Rect& r, int32_t n);
Rect rectOutset(const Rect& r, int32_t n);
Rect rectUnion(const Rect& r, const Rect& s);
void rectExtend(Rect& r, Point p);
Rect rectIntersect(const Rect& r, const Rect& s);
// Touching counts as overlap.
bool rectOverlaps(const Rect& r, const Rect& s);
// Strict form: shared borders do not count.
bool rectOverlapsStrict(const Rect& r, const Rect& s);
bool rectContainsPoint(const Rect& r, Point p);
bool rectEqualWithin(const Rect& r, const Rect& s, int32_t tolerance);
int32_t rectArea(const Rect& r);
int32_t rectDiagonal(const Rect& r);
int32_t rectGap(const Rect& r, const Rect& s);
// 0..3 the corners (xmin,ymax), (xmax,ymax), (xmax,ymin), (xmin,ymin); 4..7 the side
// midpoints; anything else the centre.
Point rectAnchor(const Rect& r, int32_t anchor);
Rect transformRect(const Matrix& m, const Rect& r);

// ---- Matrices ----------------------------------------------------------------------

// The transform that applies m1 first, then m2. out may be either input.
void matrixConcat(const Matrix& m1, const Matrix& m2, Matrix& out);
// out must not be m; singular matrices give the identity.
void matrixInvert(const Matrix& m, Matrix& out);
constexpr Matrix matrixIdentity() { return Matrix{}; }
constexpr Matrix matrixScale(Fixed a, Fixed d) { return Matrix{a, 0, 0, d, 0, 0}; }
Matrix matrixRotation(Fixed angle);
// Maps rectangle a onto b by scaling only.
Matrix matrixRectToRect(const Rect& a, const Rect& b);
bool matrixEqualWithin(const Matrix& m, const Matrix& n, int32_t tolerance);
bool matrixIsUprightScale(const Matrix& m);

// ---- Color transforms --------------------------------------------------------------

// add + (v*mul >> 8), clamped to 0..255.
int32_t cxformApplyChannel(int32_t value, int32_t mul, int32_t add);
PackedRGBA cxformApply(const ColorTransform& cx, PackedRGBA color);
void cxformApply(const ColorTransform& cx, ChannelColor* colors, int32_t count);
// Limits the stop count to 8, then transforms every stop color.
void cxformApplyToStops(const ColorTransform& cx, int32_t& stopCount, PackedRGBA* colors);
// outer becomes "inner first, then outer".
void cxformConcat(ColorTransform& outer, const ColorTransform& inner);
// Flags recomputed from the terms.
int32_t cxformFlags(const ColorTransform& cx);

}  // namespace vexa
