/*
 * Checks the 16.16 fixed-point helpers of render/geometry.h against hand-worked integers and
 * floating-point references. The areas covered are multiply and divide rounding and saturation,
 * vector lengths, sine, cosine and atan2 in 16.16 degrees, transforms, curves, rects, matrix
 * concatenation and inversion, and color transforms. Most checks compare exact integers, so any
 * change to a rounding rule shows up as a failing case. The last test runs the table generator
 * script and compares its output byte for byte with the checked-in table include.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "render/geometry.h"
#include "support/temp_dir.h"

namespace vexa {
namespace {

// 1.0 in 16.16 fixed point, which is 65536.
constexpr Fixed kOne = 0x10000;
// Turns whole degrees into the 16.16 degree unit that the trig helpers take, so deg(90) is
// 5898240. The inputs stay far below the int32 limit of about 32767 degrees.
constexpr Fixed deg(int32_t d) { return d * 65536; }

TEST(FixedArithmetic, MulRoundsEachProductToNearestWithHalvesUp) {
    struct Case { int32_t a, b; Fixed expected; };
    const Case cases[] = {
        {0x18000, -1, -1},      // -1.5 rounds up
        {0x8000, 1, 1},         // 0.5 rounds up
        {0x8000, -1, 0},        // -0.5 rounds up to 0
        {kOne, 12345, 12345},
        {-kOne, 12345, -12345},
        {0x7FFF, 1, 0},         // just below a half
        {3 * kOne, 5 * kOne, 15 * kOne},
        {0x40000000, 4, 0x10000},
    };
    for (const Case& c : cases) EXPECT_EQ(fixedMul(c.a, c.b), c.expected) << c.a << " * " << c.b;
}

// The quotient's magnitude is rounded and the sign applied after. For example, 1/3 in 16.16 is
// 21845.33, giving 21845, and 2/3 is 43690.67, giving 43691. Division by zero saturates toward the
// dividend's sign, and 0/0 gives the maximum.
TEST(FixedArithmetic, DivRoundsMagnitudesAndSaturates) {
    struct Case { int32_t a, b; Fixed expected; };
    const Case cases[] = {
        {1, 3, 21845},
        {2, 3, 43691},
        {-2, 3, -43691},
        {2, -3, -43691},
        {-2, -3, 43691},
        {5, 0, 0x7FFFFFFF},
        {-5, 0, static_cast<Fixed>(0x80000000u)},
        {0, 0, 0x7FFFFFFF},
        {0x8000, 1, 0x7FFFFFFF},             // quotient 32768 saturates
        {-0x8000, 1, static_cast<Fixed>(0x80000000u)},
        {0x7FFF, 1, 0x7FFF0000},
        {INT32_MIN, 0x10000, -0x7FFFFFFF},   // -2^31 counts as 0x7FFFFFFF
        {1, 2, 32768},
        {0, 7, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(fixedDiv(c.a, c.b), c.expected) << c.a << " / " << c.b;
    // The rounding step itself can overflow: 32767.99999 rounds past the top.
    EXPECT_EQ(fixedDiv(0x7FFFFFFF, 0x10000), 0x7FFFFFFF);
    // fixedDivBits takes the number of fraction bits. So 1/3 * 256 = 85.33 gives 85, and 1/3 *
    // 2^24 gives 5592405. With 24 bits only quotients below 128 fit, so 127 passes and 200
    // saturates.
    EXPECT_EQ(fixedDivBits(1, 3, 8), 85);
    EXPECT_EQ(fixedDivBits(1, 3, 24), 5592405);
    EXPECT_EQ(fixedDivBits(200, 1, 24), 0x7FFFFFFF);  // quotient limit 2^(31-24) = 128
    EXPECT_EQ(fixedDivBits(127, 1, 24), 127 << 24);
}

TEST(FixedArithmetic, Lengths) {
    // fastLength is a cheap estimate. It is exact on an axis but gives 6 for (3, 4), where the
    // true length is 5.
    EXPECT_EQ(fastLength(3, 4), 3 + 4 - 1);
    EXPECT_EQ(fastLength(-10, 0), 10);
    EXPECT_EQ(vectorLength(3, 4), 5);
    EXPECT_EQ(vectorLength(-300, 400), 500);
    EXPECT_EQ(vectorLength(0, 0), 0);
    EXPECT_EQ(vectorLength(12345, 0), 12345);
    EXPECT_EQ(vectorLength(0, -777), 777);
    // The magnitude of INT32_MIN does not fit in int32, so the length saturates.
    EXPECT_EQ(vectorLength(INT32_MIN, 0), 0x7FFFFFFF);
    // The interpolated table is good to about 3e-5 of the length.
    for (int32_t r : {100, 1000, 54321, 1000000}) {
        // Points are taken every 7 degrees at four radii and rounded to integers first, so the
        // reference hypot is of the very coordinates passed in. The tolerance is 1 unit plus 4e-5
        // of the length.
        for (int32_t a = 0; a < 360; a += 7) {
            double t = a * M_PI / 180;
            int32_t x = static_cast<int32_t>(std::lround(r * std::cos(t)));
            int32_t y = static_cast<int32_t>(std::lround(r * std::sin(t)));
            double exact = std::hypot(x, y);
            EXPECT_NEAR(vectorLength(x, y), exact, 1 + exact * 4e-5) << x << "," << y;
        }
    }
}

TEST(FixedTrig, SineAndCosineAtExactAngles) {
    // At angles where the sine or cosine is 0, ±1 or ±0.5, the result must be exact, with no
    // interpolation drift in either quadrant or sign.
    EXPECT_EQ(fixedSin(deg(90)), kOne);
    EXPECT_EQ(fixedSin(deg(-90)), -kOne);
    EXPECT_EQ(fixedSin(0), 0);
    EXPECT_EQ(fixedSin(deg(180)), 0);
    EXPECT_EQ(fixedSin(deg(270)), -kOne);
    EXPECT_EQ(fixedSin(deg(30)), 0x8000);
    EXPECT_EQ(fixedSin(deg(150)), 0x8000);
    EXPECT_EQ(fixedSin(deg(-30)), -0x8000);
    EXPECT_EQ(fixedCos(0), kOne);
    EXPECT_EQ(fixedCos(deg(60)), 0x8000);
    EXPECT_EQ(fixedCos(deg(90)), 0);
    EXPECT_EQ(fixedCos(deg(180)), -kOne);
    EXPECT_EQ(fixedCos(deg(120)), -0x8000);
    EXPECT_EQ(fixedCos(deg(240)), -0x8000);
    EXPECT_EQ(fixedCos(deg(300)), 0x8000);
    // sin 45 = 0.70710678 -> 46341 (46340.95 rounded).
    EXPECT_EQ(fixedSin(deg(45)), 46341);
    EXPECT_EQ(fixedCos(deg(45)), 46341);
}

TEST(FixedTrig, AnglesWrapByWholeTurns) {
    // Each angle shifted by whole turns must give a bit-identical result. This covers angles that
    // are not whole degrees, such as 12345 units (about 0.19 degree).
    for (Fixed a : {0, 12345, deg(37) + 999, deg(359), deg(200)}) {
        EXPECT_EQ(fixedSin(a + deg(720)), fixedSin(a));
        EXPECT_EQ(fixedCos(a + deg(720)), fixedCos(a));
        EXPECT_EQ(fixedSin(a - deg(360)), fixedSin(a));
        EXPECT_EQ(fixedCos(a - deg(1080)), fixedCos(a));
    }
}

TEST(FixedTrig, SineFollowsTheTrueCurve) {
    // The step is 4099 units (about 0.0625 degree) over ±400 degrees, which takes about 12800
    // samples and goes past one turn both ways. Each sample must be within 1.5 units of the double
    // result.
    for (int32_t a = -deg(400); a <= deg(400); a += 4099) {
        double exact = std::sin(a / 65536.0 * M_PI / 180) * 65536;
        EXPECT_NEAR(fixedSin(a), exact, 1.5) << a;
        double exactCos = std::cos(a / 65536.0 * M_PI / 180) * 65536;
        EXPECT_NEAR(fixedCos(a), exactCos, 1.5) << a;
    }
}

TEST(FixedTrig, Atan2) {
    // The arguments are (y, x), as in std::atan2. Both zero gives 90 degrees, a zero x gives ±90
    // by the sign of y, and (0, -10) gives +180. atanDegrees takes a 16.16 ratio.
    EXPECT_EQ(fixedAtan2(0, 0), deg(90));
    EXPECT_EQ(fixedAtan2(5, 0), deg(90));
    EXPECT_EQ(fixedAtan2(-5, 0), deg(-90));
    EXPECT_EQ(fixedAtan2(1, -1), deg(135));
    EXPECT_EQ(fixedAtan2(-1, -1), deg(-135));
    EXPECT_EQ(fixedAtan2(1, 1), deg(45));
    EXPECT_EQ(fixedAtan2(-7, 7), deg(-45));
    EXPECT_EQ(fixedAtan2(0, 10), 0);
    EXPECT_EQ(fixedAtan2(0, -10), deg(180));
    EXPECT_EQ(atanDegrees(0), 0);
    EXPECT_EQ(atanDegrees(kOne), deg(45));
    EXPECT_EQ(atanDegrees(-kOne), deg(-45));
    // Close to the true angle everywhere: the 16.16 ratio itself limits the precision to
    // about 0.0005 degree (30 units).
    for (int32_t a = -179; a <= 180; a += 1) {
        double t = a * M_PI / 180;
        // These are integer points at radius 100000 on each whole degree. The 40-unit tolerance
        // sits just above the 30-unit limit set by the ratio's precision.
        int32_t x = static_cast<int32_t>(std::lround(100000 * std::cos(t)));
        int32_t y = static_cast<int32_t>(std::lround(100000 * std::sin(t)));
        double exact = std::atan2(y, x) * 180 / M_PI * 65536;
        EXPECT_NEAR(fixedAtan2(y, x), exact, 40) << a;
    }
}

TEST(Transforms, EachProductIsRoundedOnItsOwn) {
    Matrix m{0x8000, 0x8000, 0x8000, 0x8000, 10, 20};
    // fixedMul(0x8000, 1) = 1 twice, never fixedMul(0x8000, 2) once.
    EXPECT_EQ(transformPoint(m, {1, 1}), (Point{12, 22}));
    // transformVector drops the translation, leaving only the two rounded products.
    EXPECT_EQ(transformVector(m, {1, 1}), (Point{2, 2}));
    // matrixScale leaves the translation at zero, so setting tx moves only x. That gives x = 3*7 +
    // 5 = 26 and y = -2*7 = -14.
    Matrix scale = matrixScale(3 * kOne, -2 * kOne);
    scale.tx = 5;
    EXPECT_EQ(transformPoint(scale, {7, 7}), (Point{26, -14}));
}

TEST(Transforms, Widths) {
    Matrix m = matrixScale(kOne, kOne);
    // A zero width stays zero. A nonzero width never shrinks below one unit, even under a zero
    // scale.
    EXPECT_EQ(transformWidth(m, 0), 0);
    EXPECT_EQ(transformWidth(m, 100), 100);
    // kOne/5 is 13107, so 20 * 13107 / 65536 = 3.99997, which rounds to 4.
    EXPECT_EQ(transformWidth(matrixScale(kOne / 5, kOne / 5), 20), 4);  // 20 twips at 4 sub-pixels per pixel
    EXPECT_EQ(transformWidth(matrixScale(1, 1), 1), 1);                   // a tiny scale keeps one unit
    EXPECT_EQ(transformWidth(matrixScale(0, 0), 1), 1);
}

TEST(Transforms, PointHelpers) {
    EXPECT_EQ(scalePoint({100, -100}, kOne / 2), (Point{50, -50}));
    EXPECT_EQ(interpolatePoint({0, 0}, {100, 200}, kOne / 4), (Point{25, 50}));
    // Radius 100 at 90 degrees from (10, 10) adds the whole radius to y. So the sine drives y.
    EXPECT_EQ(polarPoint(100, deg(90), {10, 10}), (Point{10, 110}));
    // The length of (30, 40) is 50, so setting it to 10 gives (6, 8). A zero vector has no
    // direction and stays zero.
    EXPECT_EQ(setVectorLength({30, 40}, 10), (Point{6, 8}));
    EXPECT_EQ(setVectorLength({0, 0}, 10), (Point{0, 0}));
    EXPECT_EQ(pointAngle({5, 5}, {5, 10}), deg(90));
    EXPECT_EQ(pointDistance({1, 1}, {4, 5}), 5);
    // The fast distance uses the same estimate as fastLength, giving 6 where the exact distance is
    // 5.
    EXPECT_EQ(pointDistanceFast({1, 1}, {4, 5}), 6);
}

TEST(Curves, SplitBoundsAndFlatness) {
    // The fields are start x, y, control x, y, end x, y, and the line flag.
    Curve c{0, 0, 10, 20, 21, 0, false};
    Curve a, b;
    // The midpoint split halves sums with the fraction dropped. So (10+21)/2 = 15.5 gives 15, and
    // the middle point is (5+15)/2 = 10.
    curveSplitHalf(c, a, b);
    EXPECT_EQ(a, (Curve{0, 0, 5, 10, 10, 10, false}));
    EXPECT_EQ(b, (Curve{10, 10, 15, 10, 21, 0, false}));
    // At a Fixed t every interpolation rounds on its own: m1.x = 10 + 5.5 -> 16, mid.x = 5 + 5.5 -> 11.
    curveSplitAt(c, kOne / 2, a, b);
    EXPECT_EQ(a, (Curve{0, 0, 5, 10, 11, 10, false}));
    EXPECT_EQ(b, (Curve{11, 10, 16, 10, 21, 0, false}));
    EXPECT_EQ(curveReverse(c), (Curve{21, 0, 10, 20, 0, 0, false}));
    // The control point is the chord midpoint (2.5, 4.5), truncated to (2, 4), and the line flag
    // is set.
    EXPECT_EQ(curveFromLine({0, 0}, {5, 9}), (Curve{0, 0, 2, 4, 5, 9, true}));
    // The bounds include the control point's y of 20, although the curve itself peaks at 10. For a
    // line-flagged curve the control point is ignored.
    EXPECT_EQ(curveBounds(c), (Rect{0, 21, 0, 20}));
    EXPECT_EQ(curveBounds(Curve{0, 0, 50, 50, 10, 10, true}), (Rect{0, 10, 0, 10}));
    EXPECT_EQ(curveFlatness(c), 20);  // chord midpoint (10, 0), control (10, 20)
    EXPECT_EQ(curveFlatness(Curve{0, 0, 50, 50, 10, 10, true}), 0);
    // Halving never overflows at the extremes.
    curveSplitHalf(Curve{INT32_MAX, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, INT32_MIN, false}, a, b);
    EXPECT_EQ(a.cx, INT32_MAX);
}

TEST(Rects, Operations) {
    Rect empty = rectEmpty();
    Rect r{0, 10, 0, 20};
    EXPECT_TRUE(empty.isEmpty());
    // The empty rect's xmin is 0x7FFFFFF, seven F digits. The fields are ordered xmin, xmax, ymin,
    // ymax.
    EXPECT_EQ(empty.xmin, 0x7FFFFFF);
    EXPECT_EQ(rectEverything(), (Rect{-4194304, 4194303, -4194304, 4194303}));
    // The arguments are two corners, x then y each. The rect sorts them into min and max.
    EXPECT_EQ(rectFromPoints(5, 9, -1, 2), (Rect{-1, 5, 2, 9}));
    EXPECT_TRUE(transformRect(matrixScale(2 * kOne, 2 * kOne), empty).isEmpty());
    EXPECT_EQ(rectUnion(empty, r), r);
    EXPECT_EQ(rectUnion(r, empty), r);
    EXPECT_EQ(rectUnion(r, Rect{-5, 0, 30, 40}), (Rect{-5, 10, 0, 40}));
    EXPECT_TRUE(rectInset(r, 6).isEmpty());  // past the centre
    // Insetting a width of 10 by 5 leaves a zero-width rect, and xmin equal to xmax still counts
    // as non-empty. An inset of 6 crosses over and empties it.
    EXPECT_EQ(rectInset(r, 5), (Rect{5, 5, 5, 15}));
    EXPECT_EQ(rectOutset(r, 1), (Rect{-1, 11, -1, 21}));
    EXPECT_TRUE(rectInset(empty, -3).isEmpty());
    EXPECT_EQ(rectTranslate(r, 1, 2), (Rect{1, 11, 2, 22}));
    EXPECT_TRUE(rectTranslate(empty, 1, 2).isEmpty());
    EXPECT_EQ(rectIntersect(r, Rect{5, 50, -5, 5}), (Rect{5, 10, 0, 5}));
    EXPECT_TRUE(rectIntersect(r, Rect{11, 50, 0, 5}).isEmpty());
    // Overlap and containment include the max edges. The strict form needs more than a shared
    // edge.
    EXPECT_TRUE(rectOverlaps(r, Rect{10, 20, 20, 30}));  // touching corners overlap
    EXPECT_FALSE(rectOverlaps(r, Rect{11, 20, 0, 5}));
    EXPECT_FALSE(rectOverlaps(empty, r));
    EXPECT_FALSE(rectOverlapsStrict(r, Rect{10, 20, 0, 20}));
    EXPECT_TRUE(rectOverlapsStrict(r, Rect{9, 20, 0, 20}));
    EXPECT_TRUE(rectContainsPoint(r, {10, 20}));
    EXPECT_FALSE(rectContainsPoint(r, {11, 20}));
    // Each side may differ by up to the tolerance. Two empty rects compare equal, and an empty
    // rect never equals a real one.
    EXPECT_TRUE(rectEqualWithin(r, Rect{1, 9, -1, 21}, 1));
    EXPECT_FALSE(rectEqualWithin(r, Rect{2, 9, -1, 21}, 1));
    EXPECT_TRUE(rectEqualWithin(empty, rectEmpty(), 0));
    EXPECT_FALSE(rectEqualWithin(empty, r, 100));
    EXPECT_EQ(rectArea(r), 200);
    EXPECT_EQ(rectDiagonal(Rect{0, 30, 0, 40}), 50);
    // With gaps of 3 in x and 4 in y, the distance is 5. When the x ranges overlap, only the y gap
    // of 4 counts.
    EXPECT_EQ(rectGap(Rect{0, 10, 0, 10}, Rect{13, 20, 14, 20}), 5);
    EXPECT_EQ(rectGap(Rect{0, 10, 0, 10}, Rect{5, 20, 14, 20}), 4);
    // A default Rect acts as empty, so the first extend makes a point-sized rect.
    Rect e;
    rectExtend(e, {3, 4});
    EXPECT_EQ(e, (Rect{3, 3, 4, 4}));
    rectExtend(e, {-1, 9});
    EXPECT_EQ(e, (Rect{-1, 3, 4, 9}));
    // The anchors run: the four corners starting at (xmin, ymax), then the four side midpoints,
    // then the centre. An index out of range gives the centre.
    const Point anchors[] = {{0, 20}, {10, 20}, {10, 0}, {0, 0}, {5, 20}, {10, 10}, {5, 0}, {0, 10}, {5, 10}};
    for (int32_t k = 0; k < 9; ++k) EXPECT_EQ(rectAnchor(r, k), anchors[k]) << k;
    EXPECT_EQ(rectAnchor(r, -1), (Point{5, 10}));
    Matrix rotate = matrixRotation(deg(90));
    // A rotation of 90 degrees maps (x, y) to (-y, x). So x in 0..10 and y in 0..20 become x
    // -20..0 and y 0..10.
    EXPECT_EQ(transformRect(rotate, r), (Rect{-20, 0, 0, 10}));
}

TEST(Matrices, ConcatAppliesTheFirstThenTheSecond) {
    Matrix scale = matrixScale(2 * kOne, 3 * kOne);
    scale.tx = 10;
    scale.ty = 20;
    Matrix rotate = matrixRotation(deg(90));
    rotate.tx = 1;
    Matrix both;
    // The first argument is applied first, as the stepwise transform that follows shows.
    matrixConcat(scale, rotate, both);
    Point p{5, 7};
    Point viaBoth = transformPoint(both, p);
    Point stepwise = transformPoint(rotate, transformPoint(scale, p));
    EXPECT_EQ(viaBoth, stepwise);
    // The upright shortcut gives the same as the general form.
    Matrix upright;
    matrixConcat(scale, scale, upright);
    // Applying the scale twice gives 2*2 and 3*3. The translation is scaled and added again: 10*2
    // + 10 = 30 and 20*3 + 20 = 80.
    EXPECT_EQ(upright, (Matrix{4 * kOne, 0, 0, 9 * kOne, 30, 80}));
    // out may alias either input.
    Matrix a = scale;
    matrixConcat(a, rotate, a);
    EXPECT_EQ(a, both);
    Matrix b = rotate;
    matrixConcat(scale, b, b);
    EXPECT_EQ(b, both);
}

// A zero determinant gives the identity and overwrites whatever out held before.
TEST(Matrices, InvertSingularGivesIdentity) {
    Matrix out{1, 2, 3, 4, 5, 6};
    matrixInvert(Matrix{0, 5, 0, 0, 7, 7}, out);  // only b set: determinant 0
    EXPECT_EQ(out, matrixIdentity());
    matrixInvert(Matrix{2 * kOne, 4 * kOne, kOne, 2 * kOne, 3, 3}, out);  // a*d = b*c
    EXPECT_EQ(out, matrixIdentity());
    // All zero goes through the upright path: saturated reciprocals, no crash.
    matrixInvert(Matrix{0, 0, 0, 0, 9, 9}, out);
    // When b and c are zero, the inverse uses reciprocals of a and d. Dividing by zero there
    // saturates.
    EXPECT_EQ(out.a, 0x7FFFFFFF);
    EXPECT_EQ(out.d, 0x7FFFFFFF);
}

TEST(Matrices, InvertUprightAndTranslated) {
    Matrix m = matrixScale(4 * kOne, kOne / 2);
    m.tx = 100;
    m.ty = -40;
    Matrix inverse;
    matrixInvert(m, inverse);
    // The inverse of scale (4, 0.5) is (0.25, 2). The translation is negated and scaled: -100/4 =
    // -25 and 40*2 = 80.
    EXPECT_EQ(inverse, (Matrix{kOne / 4, 0, 0, 2 * kOne, -25, 80}));
}

TEST(Matrices, InverseOfRotatedScalesComposesToIdentity) {
    // Uniform scales from 1/64 to 127, rotated through whole degrees. Up to a scale of 32
    // the product stays within 32 units of the identity; beyond, the rounding of the
    // inverse's own 16.16 terms (about scale/2 units per product) sets the bound.
    for (int32_t scale = kOne / 64; scale <= 127 * kOne; scale = scale < 64 * kOne ? scale * 2 : scale + 21 * kOne) {
        int32_t tolerance = scale <= 32 * kOne ? 32 : scale / kOne * 7 / 10;
        for (int32_t angle = 0; angle < 360; angle += 3) {
            Matrix m = matrixRotation(deg(angle));
            m.a = fixedMul(m.a, scale);
            m.b = fixedMul(m.b, scale);
            m.c = fixedMul(m.c, scale);
            m.d = fixedMul(m.d, scale);
            m.tx = 1234;
            m.ty = -567;
            Matrix inverse, product;
            matrixInvert(m, inverse);
            // m is applied first and then its inverse, so every term of the product should be
            // close to the identity.
            matrixConcat(m, inverse, product);
            EXPECT_LT(std::abs(product.a - kOne), tolerance) << scale << " " << angle;
            EXPECT_LT(std::abs(product.d - kOne), tolerance) << scale << " " << angle;
            EXPECT_LT(std::abs(product.b), tolerance) << scale << " " << angle;
            EXPECT_LT(std::abs(product.c), tolerance) << scale << " " << angle;
            EXPECT_LT(std::abs(product.tx), tolerance) << scale << " " << angle;
            EXPECT_LT(std::abs(product.ty), tolerance) << scale << " " << angle;
        }
    }
}

TEST(Matrices, Helpers) {
    // Mapping 100x100 onto 200x50 at (10, 20) gives a = 2, d = 0.5 and that offset.
    Matrix m = matrixRectToRect(Rect{0, 100, 0, 100}, Rect{10, 210, 20, 70});
    EXPECT_EQ(m, (Matrix{2 * kOne, 0, 0, kOne / 2, 10, 20}));
    Matrix flat = matrixRectToRect(Rect{5, 5, 5, 5}, Rect{0, 10, 0, 10});  // zero width counts as 1
    EXPECT_EQ(flat.a, 10 * kOne);
    // A default Matrix is the identity. Each entry may differ by the tolerance inclusively, so +2
    // passes and +3 fails.
    EXPECT_TRUE(matrixEqualWithin(Matrix{}, Matrix{kOne + 2, -2, 1, kOne, 2, 0}, 2));
    EXPECT_FALSE(matrixEqualWithin(Matrix{}, Matrix{kOne + 3, 0, 0, kOne, 0, 0}, 2));
    // Off-diagonal terms up to 16 units from zero still count as upright, but 17 does not. A
    // negative a does not count either.
    EXPECT_TRUE(matrixIsUprightScale(Matrix{kOne, 16, -16, 5, 0, 0}));
    EXPECT_FALSE(matrixIsUprightScale(Matrix{kOne, 17, 0, 5, 0, 0}));
    EXPECT_FALSE(matrixIsUprightScale(Matrix{-kOne, 0, 0, 5, 0, 0}));
}

TEST(ColorTransforms, ApplyClampsAndShiftsArithmetically) {
    // The channel result is value * mul >> 8, plus add, clamped to 0..255. For example, 100*128 >>
    // 8 = 50, and 50 + 10 = 60, while 200*512 >> 8 = 400 clamps to 255.
    EXPECT_EQ(cxformApplyChannel(255, -32768, -32768), 0);
    EXPECT_EQ(cxformApplyChannel(200, 512, 0), 255);
    EXPECT_EQ(cxformApplyChannel(100, 128, 10), 60);
    EXPECT_EQ(cxformApplyChannel(1, -1, 0), 0);  // -1 >> 8 = -1, clamped
    ColorTransform cx;
    // A multiplier of 256 is 1.0, and unset channels keep that default. Here red 200 halves to
    // 100, green 100 + 100 = 200, blue is zeroed, and alpha 255 - 55 = 200.
    cx.flags = kCxformHasMultiply | kCxformHasAdd;
    cx.rMul = 128;
    cx.gAdd = 100;
    cx.bMul = 0;
    cx.aMul = 256;
    cx.aAdd = -55;
    EXPECT_EQ(cxformApply(cx, packRGBA(200, 100, 50, 255)), packRGBA(100, 200, 0, 200));
    ColorTransform none;
    none.rMul = 0;  // flags 0: not applied at all
    // With no flags set, the color passes through even though rMul is 0.
    EXPECT_EQ(cxformApply(none, packRGBA(1, 2, 3, 4)), packRGBA(1, 2, 3, 4));
}

TEST(ColorTransforms, ApplyToChannelColors) {
    ColorTransform addOnly;
    addOnly.flags = kCxformHasAdd;
    addOnly.rMul = 0;  // ignored without the multiply flag
    addOnly.rAdd = 10;
    addOnly.aAdd = -300;
    // The brace order of ChannelColor puts red third. In the first color, 250 + 10 clamps to 255
    // and alpha 255 - 300 clamps to 0.
    ChannelColor colors[2] = {{1, 2, 250, 255}, {0, 0, 0, 0}};
    cxformApply(addOnly, colors, 2);
    EXPECT_EQ(colors[0], (ChannelColor{1, 2, 255, 0}));
    EXPECT_EQ(colors[1], (ChannelColor{0, 0, 10, 0}));
    ColorTransform both;
    both.flags = kCxformHasMultiply;
    both.bMul = 512;
    ChannelColor c{100, 100, 100, 100};
    cxformApply(both, &c, 1);
    // The first brace field is blue, so bMul 512 doubles it from 100 to 200.
    EXPECT_EQ(c, (ChannelColor{200, 100, 100, 100}));
}

TEST(ColorTransforms, StopsAreLimitedToEight) {
    ColorTransform cx;
    cx.flags = kCxformHasAdd;
    cx.gAdd = 1;
    PackedRGBA stops[10] = {};
    int32_t count = 10;
    // Only the first 8 stops change, and count is lowered to 8.
    cxformApplyToStops(cx, count, stops);
    EXPECT_EQ(count, 8);
    EXPECT_EQ(greenOf(stops[7]), 1u);
    EXPECT_EQ(greenOf(stops[8]), 0u);
}

TEST(ColorTransforms, ConcatAndFlags) {
    ColorTransform outer, inner;
    outer.flags = inner.flags = kCxformHasMultiply;
    outer.rMul = inner.rMul = 512;
    // Multipliers combine as products over 256, so 512*512 >> 8 = 1024, which is 2 times 2.
    cxformConcat(outer, inner);
    EXPECT_EQ(outer.rMul, 1024);
    EXPECT_EQ(outer.flags, kCxformHasMultiply);

    ColorTransform negate, add;
    negate.flags = kCxformHasMultiply;
    negate.gMul = -256;
    add.flags = kCxformHasAdd;
    add.gAdd = 255;
    // The outer multiplier also scales the inner add: 255 * -256 >> 8 = -255. The flags become the
    // union of both.
    cxformConcat(negate, add);
    EXPECT_EQ(negate.gAdd, -255);
    EXPECT_EQ(negate.flags, kCxformHasMultiply | kCxformHasAdd);

    // Identity on either side: a copy of the other.
    ColorTransform identity;
    ColorTransform copy = identity;
    cxformConcat(copy, add);
    EXPECT_EQ(copy, add);
    copy = add;
    cxformConcat(copy, identity);
    EXPECT_EQ(copy, add);

    // 16-bit wrapping of the products.
    ColorTransform big, big2;
    big.flags = big2.flags = kCxformHasMultiply;
    big.bMul = big2.bMul = 32767;
    cxformConcat(big, big2);
    EXPECT_EQ(big.bMul, static_cast<int16_t>((32767 * 32767) >> 8));

    ColorTransform t;
    // The flags are worked out from the values. Any nonzero add sets the add flag, and any
    // multiplier other than 256 sets the multiply flag.
    EXPECT_EQ(cxformFlags(t), 0);
    t.aAdd = 1;
    EXPECT_EQ(cxformFlags(t), kCxformHasAdd);
    t.aMul = 255;
    EXPECT_EQ(cxformFlags(t), kCxformHasAdd | kCxformHasMultiply);
}

TEST(GeometryTables, MatchTheirGenerator) {
    // The checked-in tables are exactly what tools/geometry_tables.py computes.
    std::string source = VEXA_SOURCE_DIR;
    // This needs python3 on the path and VEXA_SOURCE_DIR pointing at the source tree.
    test::CommandResult result = test::runCommand({"/usr/bin/env", "python3", source + "/tools/geometry_tables.py"});
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<uint8_t> stored = test::readFile(source + "/src/render/geometry_tables.inc");
    EXPECT_EQ(result.out, std::string(stored.begin(), stored.end()));
}

}  // namespace
}  // namespace vexa
