/*
 * Provides the engine's 16.16 fixed-point math. Products round on bit 15, and divisions saturate
 * and round to nearest. Sine and cosine come from a quarter-turn table with linear interpolation,
 * and the arctangent from a polynomial in degrees. Point, curve and rectangle operations use
 * wrapping adds, and rectangle helpers treat empty rectangles specially. Matrix code concatenates
 * and inverts, normalising the determinant's scale. Color transforms scale channels by mul/256,
 * add an offset and clamp to 0..255.
 */
#include "render/geometry.h"

namespace vexa {
namespace {

#include "render/geometry_tables.inc"

constexpr int32_t kFullTurn = 360 * kDegree;

// |v| as a magnitude; -2^31 counts as 0x7FFFFFFF.
uint32_t magnitude(int32_t v) {
    // Negating INT32_MIN would overflow, so it is capped one below its true magnitude.
    if (v == INT32_MIN) return 0x7FFFFFFFu;
    return static_cast<uint32_t>(v < 0 ? -v : v);
}

int32_t minOf(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t maxOf(int32_t a, int32_t b) { return a > b ? a : b; }

int32_t absDifference(int32_t a, int32_t b) {
    // The difference is taken in 64 bits so opposite-signed operands do not overflow before the
    // absolute value.
    int64_t d = static_cast<int64_t>(a) - b;
    return static_cast<int32_t>(d < 0 ? -d : d);
}

// The sine of a first-quadrant angle theta (0..90 degrees, Fixed) as 16.16.
Fixed quadrantSine(Fixed theta) {
    // The table is stepped every 2^14 angle units. rho is the offset within a step, and the value
    // is interpolated linearly between neighbouring entries, rounding on bit 13.
    int32_t i = theta >> 14;
    int32_t rho = theta - (i << 14);
    uint32_t low = kSineTable[i];
    int64_t step = static_cast<int64_t>(kSineTable[i + 1]) - low;
    int64_t product = step * rho;
    int64_t delta = (product >> 14) + ((product >> 13) & 1);
    uint32_t value = static_cast<uint32_t>(low + delta);
    // Table values carry 15 more fraction bits than the result, and these are rounded off.
    return static_cast<Fixed>((value + (1u << 14)) >> 15);
}

Fixed normalizedAngle(Fixed angle) {
    // C++ % keeps the dividend's sign, so a negative remainder is moved up one full turn. For
    // example, -90 degrees becomes 270.
    int32_t a = angle % kFullTurn;
    if (a < 0) a += kFullTurn;
    return a;
}

// The arctangent polynomial at x (0..1.0 as Fixed), degrees as Fixed.
Fixed atanPolynomial(int32_t x) {
    // x is taken with 25 fraction bits and the polynomial is evaluated from the highest
    // coefficient down over its nodes. Each product is rounded back to 25 bits, and the result is
    // rounded to 16.
    int64_t x25 = static_cast<int64_t>(x) << 9;
    int64_t acc = kAtanCoefficients[10];
    for (int k = 9; k >= 0; --k) {
        int64_t product = acc * (x25 - kAtanNodes[k]);
        acc = kAtanCoefficients[k] + (product >> 25) + ((product >> 24) & 1);
    }
    return static_cast<Fixed>((acc + (1 << 8)) >> 9);
}

}  // namespace

// ---- Scalar arithmetic -------------------------------------------------------------

Fixed fixedMul(int32_t a, int32_t b) {
    // Rounds half upward. For example, 1 * 32768 (0.5) gives 1, and 1.5 * 1.5 gives exactly 147456
    // (2.25).
    int64_t product = static_cast<int64_t>(a) * b;
    return static_cast<Fixed>((product >> 16) + ((product >> 15) & 1));
}

int32_t fixedDivBits(int32_t a, int32_t b, int32_t n) {
    // Works on magnitudes and applies the sign at the end. It saturates on a zero divisor or when
    // the integer quotient already reaches 2^(31-n). The remainder rounds halves away from zero,
    // so fixedDiv(1, 3) is 21845 and fixedDiv(2, 3) is 43691.
    if (n < 0) n = 0;
    if (n > 30) n = 30;
    bool negative = (a < 0) != (b < 0);
    uint32_t p = magnitude(a);
    uint32_t q = magnitude(b);
    Fixed saturated = negative ? kSaturatedNegative : kSaturatedPositive;
    if (q == 0 || p / q >= (1u << (31 - n))) return saturated;
    uint64_t scaled = static_cast<uint64_t>(p) << n;
    uint64_t quotient = scaled / q;
    uint64_t remainder = scaled % q;
    if (2 * remainder >= q) quotient++;
    // Rounding up can still carry the quotient to 2^31.
    if (quotient > 0x7FFFFFFFu) return saturated;
    int32_t result = static_cast<int32_t>(quotient);
    return negative ? -result : result;
}

Fixed fixedDiv(int32_t a, int32_t b) { return fixedDivBits(a, b, 16); }

int32_t fastLength(int32_t x, int32_t y) {
    int64_t p = magnitude(x);
    int64_t q = magnitude(y);
    int64_t smaller = p < q ? p : q;
    // An approximation of the length from the larger side plus half the smaller. For example, (3,
    // 4) gives 7 - 1 = 6.
    return static_cast<int32_t>(p + q - (smaller >> 1));
}

int32_t vectorLength(int32_t x, int32_t y) {
    int32_t p = static_cast<int32_t>(magnitude(x));
    int32_t q = static_cast<int32_t>(magnitude(y));
    int32_t m = maxOf(p, q);
    int32_t n = minOf(p, q);
    if (m == 0) return 0;
    // The smaller-to-larger ratio r lies in 0..1.0. Its top bits pick a table entry, and its low
    // 10 bits interpolate to the next, giving the factor that multiplies the larger side.
    int32_t r = fixedDiv(n, m);
    int32_t i = r >> 10;
    int32_t f = r & 1023;
    int32_t s = ((1024 - f) * kLengthTable[i] + f * kLengthTable[i + 1]) >> 14;
    return fixedMul(m, s);
}

Fixed fixedSin(Fixed angle) {
    Fixed alpha = normalizedAngle(angle);
    // The angle is reduced to 0..360 and the half turn sets the sign. Angles past 90 are folded
    // back so the quadrant table always sees 0..90.
    bool negative = alpha >= 180 * kDegree;
    Fixed beta = negative ? alpha - 180 * kDegree : alpha;
    Fixed theta = beta > 90 * kDegree ? 180 * kDegree - beta : beta;
    Fixed value = quadrantSine(theta);
    return negative ? -value : value;
}

Fixed fixedCos(Fixed angle) {
    Fixed alpha = normalizedAngle(angle);
    Fixed theta;
    bool negative = false;
    // Cosine is read as the sine of the angle's distance from the nearest quarter where the sine
    // is zero. For example, 120 gives -sin 30 and 200 gives -sin 70.
    if (alpha < 90 * kDegree) {
        theta = 90 * kDegree - alpha;
    } else if (alpha < 270 * kDegree) {
        theta = alpha - 90 * kDegree;
        if (theta > 90 * kDegree) theta = 270 * kDegree - alpha;
        negative = true;
    } else {
        theta = alpha - 270 * kDegree;
    }
    Fixed value = quadrantSine(theta);
    return negative ? -value : value;
}

Fixed atanDegrees(Fixed t) {
    int32_t m = static_cast<int32_t>(magnitude(t));
    // Arguments above 1.0 use 90 minus the arctangent of the reciprocal, keeping the polynomial on
    // 0..1.
    Fixed result = m <= kFixedOne ? atanPolynomial(m) : 90 * kDegree - atanPolynomial(fixedDiv(kFixedOne, m));
    return t < 0 ? -result : result;
}

Fixed fixedAtan2(int32_t y, int32_t x) {
    // A zero x gives +-90 without dividing. Otherwise the quotient saturates for very steep
    // vectors, and a negative x adds a half turn. For example, (y 1, x -1) gives -45 + 180 = 135.
    if (x == 0) return y >= 0 ? 90 * kDegree : -90 * kDegree;
    Fixed t = atanDegrees(fixedDiv(y, x));
    if (x < 0) t += y >= 0 ? 180 * kDegree : -180 * kDegree;
    return t;
}

// ---- Points and curves ---------------------------------------------------------------

Point transformPoint(const Matrix& m, Point p) {
    Point v = transformVector(m, p);
    return {wrapAdd(v.x, m.tx), wrapAdd(v.y, m.ty)};
}

Point transformVector(const Matrix& m, Point p) {
    // Skipping the c and b products when they are zero gives the same result with less work.
    int32_t x = fixedMul(m.a, p.x);
    if (m.c != 0) x = wrapAdd(x, fixedMul(m.c, p.y));
    int32_t y = fixedMul(m.d, p.y);
    if (m.b != 0) y = wrapAdd(y, fixedMul(m.b, p.x));
    return {x, y};
}

int32_t transformWidth(const Matrix& m, int32_t width) {
    Point v = transformVector(m, {width, width});
    int32_t result = fixedMul(vectorLength(v.x, v.y), 46341);
    // A positive width never shrinks to zero or below, and stays at least 1.
    if (width > 0 && result <= 0) result = 1;
    return result;
}

Point scalePoint(Point p, Fixed factor) { return {fixedMul(p.x, factor), fixedMul(p.y, factor)}; }

Point interpolatePoint(Point p, Point q, Fixed t) {
    // t is 16.16, so 0 yields p and 1.0 yields q.
    return {wrapAdd(p.x, fixedMul(wrapSub(q.x, p.x), t)), wrapAdd(p.y, fixedMul(wrapSub(q.y, p.y), t))};
}

Point polarPoint(int32_t radius, Fixed angle, Point centre) {
    return {wrapAdd(centre.x, fixedMul(radius, fixedCos(angle))), wrapAdd(centre.y, fixedMul(radius, fixedSin(angle)))};
}

Point setVectorLength(Point v, int32_t length) {
    int32_t n = vectorLength(v.x, v.y);
    // A zero-length vector is returned unchanged.
    if (n <= 0) return v;
    Fixed factor = fixedDiv(length, n);
    return {fixedMul(v.x, factor), fixedMul(v.y, factor)};
}

Fixed pointAngle(Point p, Point q) { return fixedAtan2(wrapSub(q.y, p.y), wrapSub(q.x, p.x)); }

int32_t pointDistance(Point p, Point q) { return vectorLength(wrapSub(q.x, p.x), wrapSub(q.y, p.y)); }

int32_t pointDistanceFast(Point p, Point q) { return fastLength(wrapSub(q.x, p.x), wrapSub(q.y, p.y)); }

void curveSplitHalf(const Curve& c, Curve& first, Curve& second) {
    // One de Casteljau step at t = 1/2. Both halves share the exact midpoint, so the pieces stay
    // joined.
    int32_t m0x = halfSum(c.x0, c.cx), m0y = halfSum(c.y0, c.cy);
    int32_t m1x = halfSum(c.cx, c.x1), m1y = halfSum(c.cy, c.y1);
    int32_t midX = halfSum(m0x, m1x), midY = halfSum(m0y, m1y);
    Curve a{c.x0, c.y0, m0x, m0y, midX, midY, c.isLine};
    Curve b{midX, midY, m1x, m1y, c.x1, c.y1, c.isLine};
    first = a;
    second = b;
}

void curveSplitAt(const Curve& c, Fixed t, Curve& first, Curve& second) {
    Point start{c.x0, c.y0}, control{c.cx, c.cy}, end{c.x1, c.y1};
    Point m0 = interpolatePoint(start, control, t);
    Point m1 = interpolatePoint(control, end, t);
    Point mid = interpolatePoint(m0, m1, t);
    Curve a{start.x, start.y, m0.x, m0.y, mid.x, mid.y, c.isLine};
    Curve b{mid.x, mid.y, m1.x, m1.y, end.x, end.y, c.isLine};
    first = a;
    second = b;
}

Curve curveReverse(const Curve& c) { return {c.x1, c.y1, c.cx, c.cy, c.x0, c.y0, c.isLine}; }

Curve curveFromLine(Point from, Point to) {
    // The control sits at the chord's midpoint, so the quadratic traces the same straight line.
    return {from.x, from.y, halfSum(from.x, to.x), halfSum(from.y, to.y), to.x, to.y, true};
}

Rect curveBounds(const Curve& c) {
    // For curves the control point widens the bounds, which can make them larger than the drawn
    // curve.
    Rect r = rectFromPoints(c.x0, c.y0, c.x1, c.y1);
    if (!c.isLine) rectExtend(r, {c.cx, c.cy});
    return r;
}

int32_t curveFlatness(const Curve& c) {
    // The fast length from the chord's midpoint to the control point, always 0 for lines.
    if (c.isLine) return 0;
    return fastLength(wrapSub(halfSum(c.x0, c.x1), c.cx), wrapSub(halfSum(c.y0, c.y1), c.cy));
}

// ---- Rectangles --------------------------------------------------------------------

Rect rectFromPoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Rect fields run xmin, xmax, ymin, ymax.
    return {minOf(x1, x2), maxOf(x1, x2), minOf(y1, y2), maxOf(y1, y2)};
}

Rect rectTranslate(const Rect& r, int32_t dx, int32_t dy) {
    if (r.isEmpty()) return r;
    return {wrapAdd(r.xmin, dx), wrapAdd(r.xmax, dx), wrapAdd(r.ymin, dy), wrapAdd(r.ymax, dy)};
}

Rect rectInset(const Rect& r, int32_t n) {
    if (r.isEmpty()) return r;
    // Shrinking past zero size gives the empty rectangle, and a negative n grows the rectangle
    // instead.
    Rect out{wrapAdd(r.xmin, n), wrapSub(r.xmax, n), wrapAdd(r.ymin, n), wrapSub(r.ymax, n)};
    if (out.xmax < out.xmin || out.ymax < out.ymin) return rectEmpty();
    return out;
}

Rect rectOutset(const Rect& r, int32_t n) { return rectInset(r, wrapNeg(n)); }

Rect rectUnion(const Rect& r, const Rect& s) {
    if (r.isEmpty()) return s;
    if (s.isEmpty()) return r;
    return {minOf(r.xmin, s.xmin), maxOf(r.xmax, s.xmax), minOf(r.ymin, s.ymin), maxOf(r.ymax, s.ymax)};
}

void rectExtend(Rect& r, Point p) {
    // Extending an empty rectangle yields the point itself. Otherwise the else branches are safe
    // because a non-empty rectangle has min <= max.
    if (r.isEmpty()) {
        r = rectOfPoint(p);
        return;
    }
    if (p.x < r.xmin) r.xmin = p.x;
    else if (p.x > r.xmax) r.xmax = p.x;
    if (p.y < r.ymin) r.ymin = p.y;
    else if (p.y > r.ymax) r.ymax = p.y;
}

Rect rectIntersect(const Rect& r, const Rect& s) {
    if (r.isEmpty() || s.isEmpty()) return rectEmpty();
    Rect out{maxOf(r.xmin, s.xmin), minOf(r.xmax, s.xmax), maxOf(r.ymin, s.ymin), minOf(r.ymax, s.ymax)};
    if (out.xmax < out.xmin || out.ymax < out.ymin) return rectEmpty();
    return out;
}

bool rectOverlaps(const Rect& r, const Rect& s) {
    if (r.isEmpty()) return false;
    // Edges that only touch count as overlapping, and only r is checked for emptiness.
    return !(s.xmax < r.xmin || r.xmax < s.xmin || s.ymax < r.ymin || r.ymax < s.ymin);
}

bool rectOverlapsStrict(const Rect& r, const Rect& s) {
    // Touching edges do not overlap here, and no emptiness test is made.
    return r.xmin < s.xmax && s.xmin < r.xmax && r.ymin < s.ymax && s.ymin < r.ymax;
}

bool rectContainsPoint(const Rect& r, Point p) {
    return r.xmin <= p.x && p.x <= r.xmax && r.ymin <= p.y && p.y <= r.ymax;
}

bool rectEqualWithin(const Rect& r, const Rect& s, int32_t tolerance) {
    // Two empty rectangles compare equal, and an empty one never matches a non-empty one.
    if (r.isEmpty() || s.isEmpty()) return r.isEmpty() && s.isEmpty();
    return absDifference(r.xmin, s.xmin) <= tolerance && absDifference(r.xmax, s.xmax) <= tolerance &&
           absDifference(r.ymin, s.ymin) <= tolerance && absDifference(r.ymax, s.ymax) <= tolerance;
}

int32_t rectArea(const Rect& r) {
    // The width times the height, multiplied as unsigned so large sizes wrap.
    uint32_t h = static_cast<uint32_t>(wrapSub(r.ymax, r.ymin));
    uint32_t w = static_cast<uint32_t>(wrapSub(r.xmax, r.xmin));
    return static_cast<int32_t>(h * w);
}

int32_t rectDiagonal(const Rect& r) { return vectorLength(wrapSub(r.xmax, r.xmin), wrapSub(r.ymax, r.ymin)); }

int32_t rectGap(const Rect& r, const Rect& s) {
    // Zero on each axis where the rectangles overlap or touch, so the gap is 0 for overlapping
    // ones.
    int32_t dx = 0, dy = 0;
    if (r.xmax < s.xmin) dx = wrapSub(s.xmin, r.xmax);
    else if (s.xmax < r.xmin) dx = wrapSub(r.xmin, s.xmax);
    if (r.ymax < s.ymin) dy = wrapSub(s.ymin, r.ymax);
    else if (s.ymax < r.ymin) dy = wrapSub(r.ymin, s.ymax);
    return vectorLength(dx, dy);
}

Point rectAnchor(const Rect& r, int32_t anchor) {
    int32_t midX = halfSum(r.xmin, r.xmax);
    int32_t midY = halfSum(r.ymin, r.ymax);
    // Anchors 0 to 3 are corners in order (xmin, ymax), (xmax, ymax), (xmax, ymin) and (xmin,
    // ymin). Anchors 4 to 7 are edge midpoints in the same turn, and any other value gives the
    // centre.
    switch (anchor) {
    case 0: return {r.xmin, r.ymax};
    case 1: return {r.xmax, r.ymax};
    case 2: return {r.xmax, r.ymin};
    case 3: return {r.xmin, r.ymin};
    case 4: return {midX, r.ymax};
    case 5: return {r.xmax, midY};
    case 6: return {midX, r.ymin};
    case 7: return {r.xmin, midY};
    default: return {midX, midY};
    }
}

Rect transformRect(const Matrix& m, const Rect& r) {
    if (r.isEmpty()) return r;
    // Bounds the four transformed corners, which covers rotated and skewed results.
    Rect out = rectOfPoint(transformPoint(m, rectAnchor(r, 0)));
    for (int32_t k = 1; k < 4; ++k) rectExtend(out, transformPoint(m, rectAnchor(r, k)));
    return out;
}

// ---- Matrices ----------------------------------------------------------------------

void matrixConcat(const Matrix& m1, const Matrix& m2, Matrix& out) {
    // The result maps a point through m1 first, then m2. When neither matrix has b or c, only the
    // diagonal and translations are combined.
    Matrix r;
    if (m1.b == 0 && m1.c == 0 && m2.b == 0 && m2.c == 0) {
        r.a = fixedMul(m1.a, m2.a);
        r.d = fixedMul(m1.d, m2.d);
        r.b = r.c = 0;
        // m1's translation is scaled by m2 and then offset by m2's own translation.
        r.tx = wrapAdd(fixedMul(m1.tx, m2.a), m2.tx);
        r.ty = wrapAdd(fixedMul(m1.ty, m2.d), m2.ty);
    } else {
        r.a = wrapAdd(fixedMul(m1.a, m2.a), fixedMul(m1.b, m2.c));
        r.b = wrapAdd(fixedMul(m1.b, m2.d), fixedMul(m1.a, m2.b));
        r.c = wrapAdd(fixedMul(m1.c, m2.a), fixedMul(m1.d, m2.c));
        r.d = wrapAdd(fixedMul(m1.d, m2.d), fixedMul(m1.c, m2.b));
        r.tx = wrapAdd(wrapAdd(fixedMul(m1.tx, m2.a), fixedMul(m1.ty, m2.c)), m2.tx);
        r.ty = wrapAdd(wrapAdd(fixedMul(m1.tx, m2.b), fixedMul(m1.ty, m2.d)), m2.ty);
    }
    out = r;
}

namespace {

// A 64-bit product shifted right by g with bit g-1 added.
int64_t roundedProductShift(int32_t x, int32_t y, int32_t g) {
    // g must be at least 1, since bit g-1 is the rounding bit.
    int64_t product = static_cast<int64_t>(x) * y;
    return (product >> g) + ((product >> (g - 1)) & 1);
}

int32_t scaleByPower(int32_t v, int32_t s) {
    if (s >= 0) return static_cast<int32_t>(static_cast<uint32_t>(v) << s);
    return v >> -s;
}

}  // namespace

void matrixInvert(const Matrix& m, Matrix& out) {
    // A scale-only matrix inverts through reciprocals. A zero scale gives a saturated reciprocal
    // from fixedDiv.
    if (m.b == 0 && m.c == 0) {
        out.a = fixedDiv(kFixedOne, m.a);
        out.d = fixedDiv(kFixedOne, m.d);
        out.b = out.c = 0;
        out.tx = wrapNeg(fixedMul(out.a, m.tx));
        out.ty = wrapNeg(fixedMul(out.d, m.ty));
        return;
    }
    uint32_t v = magnitude(m.a) | magnitude(m.b) | magnitude(m.c) | magnitude(m.d);
    if (v == 0) {
        out = matrixIdentity();
        return;
    }
    // Shifts the largest entry up until it lies between 2^29 and 2^30, counting the shift in f. g
    // then shifts the 32-fraction-bit determinant products to match. For example, a = d = 1.0 with
    // small b and c gives f = 13 and g = 6, so det is 2^26. s is 10, and out.a = (1.0 << 10) /
    // 2^26 = 1.0.
    int32_t f = 0;
    while (v < (1u << 24)) {
        v <<= 6;
        f += 6;
    }
    while (v < (1u << 29)) {
        v <<= 1;
        f += 1;
    }
    int32_t g = 2 * (16 - f);
    int32_t det;
    if (g > 0) {
        det = static_cast<int32_t>(roundedProductShift(m.a, m.d, g) - roundedProductShift(m.b, m.c, g));
    } else {
        // For entries so small that g would not be positive, the products are taken exactly
        // (wrapping as unsigned) and no shift is made.
        det = wrapSub(static_cast<int32_t>(static_cast<uint32_t>(m.a) * static_cast<uint32_t>(m.d)),
                      static_cast<int32_t>(static_cast<uint32_t>(m.b) * static_cast<uint32_t>(m.c)));
        g = 0;
    }
    // A singular matrix inverts to the identity.
    if (det == 0) {
        out = matrixIdentity();
        return;
    }
    int32_t s = 16 - g;
    out.a = fixedDiv(scaleByPower(m.d, s), det);
    out.b = wrapNeg(fixedDiv(scaleByPower(m.b, s), det));
    out.c = wrapNeg(fixedDiv(scaleByPower(m.c, s), det));
    out.d = fixedDiv(scaleByPower(m.a, s), det);
    out.tx = out.ty = 0;
    // The inverse translation is minus the original translation passed through the inverted linear
    // part.
    Point t = transformVector(out, {m.tx, m.ty});
    out.tx = wrapNeg(t.x);
    out.ty = wrapNeg(t.y);
}

Matrix matrixRotation(Fixed angle) {
    Fixed cosine = fixedCos(angle);
    Fixed sine = fixedSin(angle);
    // In this matrix layout, b holds the sine and c its negation.
    return Matrix{cosine, sine, wrapNeg(sine), cosine, 0, 0};
}

Matrix matrixRectToRect(const Rect& a, const Rect& b) {
    Matrix m;
    // Maps a.xmin to b.xmin and a.ymax to b.ymax, scaling each axis. A source side of zero width
    // or height is taken as 1.
    m.a = fixedDiv(wrapSub(b.xmax, b.xmin), maxOf(wrapSub(a.xmax, a.xmin), 1));
    m.d = fixedDiv(wrapSub(b.ymax, b.ymin), maxOf(wrapSub(a.ymax, a.ymin), 1));
    m.b = m.c = 0;
    m.tx = wrapSub(b.xmin, fixedMul(a.xmin, m.a));
    m.ty = wrapSub(b.ymax, fixedMul(a.ymax, m.d));
    return m;
}

bool matrixEqualWithin(const Matrix& m, const Matrix& n, int32_t tolerance) {
    return absDifference(m.a, n.a) <= tolerance && absDifference(m.b, n.b) <= tolerance &&
           absDifference(m.c, n.c) <= tolerance && absDifference(m.d, n.d) <= tolerance &&
           absDifference(m.tx, n.tx) <= tolerance && absDifference(m.ty, n.ty) <= tolerance;
}

bool matrixIsUprightScale(const Matrix& m) {
    // b and c may be off zero by up to 16 units, but both scales must be positive.
    return magnitude(m.b) <= 16 && magnitude(m.c) <= 16 && m.a > 0 && m.d > 0;
}

// ---- Color transforms --------------------------------------------------------------

int32_t cxformApplyChannel(int32_t value, int32_t mul, int32_t add) {
    // mul is out of 256, so 256 leaves the value as it is. For example, 200 with mul 128 and add
    // 10 gives 100 + 10 = 110, then clamped to 0..255.
    int32_t w = add + ((value * mul) >> 8);
    return w < 0 ? 0 : (w > 255 ? 255 : w);
}

PackedRGBA cxformApply(const ColorTransform& cx, PackedRGBA color) {
    if (cx.flags == 0) return color;
    return packRGBA(cxformApplyChannel(static_cast<int32_t>(redOf(color)), cx.rMul, cx.rAdd),
                    cxformApplyChannel(static_cast<int32_t>(greenOf(color)), cx.gMul, cx.gAdd),
                    cxformApplyChannel(static_cast<int32_t>(blueOf(color)), cx.bMul, cx.bAdd),
                    cxformApplyChannel(static_cast<int32_t>(alphaOf(color)), cx.aMul, cx.aAdd));
}

void cxformApply(const ColorTransform& cx, ChannelColor* colors, int32_t count) {
    if (cx.flags == 0) return;
    bool multiply = (cx.flags & kCxformHasMultiply) != 0;
    auto apply = [multiply](uint16_t& channel, int32_t mul, int32_t add) {
        // Without the multiply flag only the offsets apply, and every channel is clamped to
        // 0..255.
        int32_t w = multiply ? cxformApplyChannel(channel, mul, add) : channel + add;
        channel = static_cast<uint16_t>(w < 0 ? 0 : (w > 255 ? 255 : w));
    };
    for (int32_t i = 0; i < count; ++i) {
        ChannelColor& c = colors[i];
        apply(c.blue, cx.bMul, cx.bAdd);
        apply(c.green, cx.gMul, cx.gAdd);
        apply(c.red, cx.rMul, cx.rAdd);
        apply(c.alpha, cx.aMul, cx.aAdd);
    }
}

void cxformApplyToStops(const ColorTransform& cx, int32_t& stopCount, PackedRGBA* colors) {
    // At most 8 stops are transformed, and the count is cut down in place.
    if (stopCount > 8) stopCount = 8;
    for (int32_t i = 0; i < stopCount; ++i) colors[i] = cxformApply(cx, colors[i]);
}

void cxformConcat(ColorTransform& outer, const ColorTransform& inner) {
    if (inner.flags == 0) return;
    if (outer.flags == 0) {
        outer = inner;
        return;
    }
    // The combined transform applies inner first and then outer: add becomes outerAdd + outerMul *
    // innerAdd / 256. It is computed before mul is overwritten, since it needs the old outer
    // multiplier.
    auto combine = [](int16_t& mul, int16_t& add, int16_t innerMul, int16_t innerAdd) {
        add = static_cast<int16_t>(add + ((mul * innerAdd) >> 8));
        mul = static_cast<int16_t>((mul * innerMul) >> 8);
    };
    combine(outer.aMul, outer.aAdd, inner.aMul, inner.aAdd);
    combine(outer.rMul, outer.rAdd, inner.rMul, inner.rAdd);
    combine(outer.gMul, outer.gAdd, inner.gMul, inner.gAdd);
    combine(outer.bMul, outer.bAdd, inner.bMul, inner.bAdd);
    outer.flags = cxformFlags(outer);
}

int32_t cxformFlags(const ColorTransform& cx) {
    int32_t flags = 0;
    // Multipliers other than 256 or any non-zero offset set the matching flag. Zero flags mean the
    // identity, which the apply functions skip.
    if (cx.aMul != 256 || cx.rMul != 256 || cx.gMul != 256 || cx.bMul != 256) flags |= kCxformHasMultiply;
    if (cx.aAdd != 0 || cx.rAdd != 0 || cx.gAdd != 0 || cx.bAdd != 0) flags |= kCxformHasAdd;
    return flags;
}

}  // namespace vexa
