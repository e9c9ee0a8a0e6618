#include <gtest/gtest.h>

#include "render/render_fixture.h"

namespace vexa::test {
namespace {

constexpr uint32_t kWhite = pixel(255, 255, 255);
constexpr uint32_t kBlack = pixel(0, 0, 0);

// One open path of straight segments (pixels) stroked with a width in twips.
std::vector<uint8_t> polyline(const std::vector<Point>& pixels, uint16_t width) {
    ShapeRecords r(0, 1);
    StyleChange select;
    select.line = 1;
    select.moveTo = Point{pixels[0].x * 20, pixels[0].y * 20};
    r.change(select);
    for (size_t i = 1; i < pixels.size(); ++i) r.lineTo(pixels[i].x * 20, pixels[i].y * 20);
    return shapeBody(32, {}, {LineStyle{width, packRGBA(0, 0, 0)}}, r);
}

Canvas drawn(const std::vector<uint8_t>& body, int32_t m, int32_t size = 16) {
    Canvas canvas(size, size);
    Scene scene;
    scene.add(body, 32, m);
    render(canvas, scene, m);
    return canvas;
}

// Exactly the pixels in [x0, x1) x [y0, y1) black, all others white.
void expectBlackBlock(const Canvas& c, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    for (int32_t y = 0; y < c.target.height; ++y) {
        for (int32_t x = 0; x < c.target.width; ++x) {
            bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
            ASSERT_EQ(c.at(x, y), inside ? kBlack : kWhite) << x << "," << y;
        }
    }
}

TEST(Stroker, OnePixelLinesSnapToPixelCentresAtFourTimesSampling) {
    expectBlackBlock(drawn(polyline({{2, 5}, {8, 5}}, 20), 4), 2, 5, 8, 6);
    expectBlackBlock(drawn(polyline({{9, 1}, {9, 12}}, 20), 4), 9, 1, 10, 12);
    // A hairline is drawn one pixel wide.
    expectBlackBlock(drawn(polyline({{2, 5}, {8, 5}}, 0), 4), 2, 5, 8, 6);
}

TEST(Stroker, ShortLinesAreNotSnapped) {
    // Three pixels long (12 sub-pixels): centred on the pixel boundary, half in each row.
    Canvas c = drawn(polyline({{2, 5}, {5, 5}}, 20), 4);
    EXPECT_EQ(c.at(3, 4), pixel(127, 127, 127));
    EXPECT_EQ(c.at(3, 5), pixel(127, 127, 127));
    EXPECT_EQ(c.at(3, 6), kWhite);
}

TEST(Stroker, EvenWidthsSnapToPixelBoundaries) {
    // Two pixels wide at y = 5.2 pixels: moved to the boundary at 5, covering rows 4 and 5
    // exactly (unsnapped it would cover three quarters of row 4 and a quarter of row 6).
    ShapeRecords r(0, 1);
    StyleChange select;
    select.line = 1;
    select.moveTo = Point{40, 104};
    r.change(select);
    r.lineTo(200, 104);
    Canvas c = drawn(shapeBody(32, {}, {LineStyle{40, packRGBA(0, 0, 0)}}, r), 4);
    for (int32_t x = 3; x < 9; ++x) {
        EXPECT_EQ(c.at(x, 3), kWhite) << x;
        EXPECT_EQ(c.at(x, 4), kBlack) << x;
        EXPECT_EQ(c.at(x, 5), kBlack) << x;
        EXPECT_EQ(c.at(x, 6), kWhite) << x;
    }
}

TEST(Stroker, ThinLinesWithoutSupersamplingArePixelBands) {
    expectBlackBlock(drawn(polyline({{2, 5}, {8, 5}}, 20), 1), 2, 5, 8, 6);
    // Three units wide: the band depends on the direction.
    expectBlackBlock(drawn(polyline({{2, 5}, {8, 5}}, 60), 1), 2, 4, 8, 7);
    expectBlackBlock(drawn(polyline({{8, 5}, {2, 5}}, 60), 1), 2, 3, 8, 6);
    // At 2x sampling a 1-pixel line is two sub-pixels, moved onto the pixel centre.
    expectBlackBlock(drawn(polyline({{2, 5}, {8, 5}}, 20), 2), 2, 5, 8, 6);
}

TEST(Stroker, WideLinesGetRoundCaps) {
    // Eight pixels wide, vertical from y = 10 to 20 at x = 16.
    Canvas c = drawn(polyline({{16, 10}, {16, 20}}, 160), 4, 32);
    EXPECT_EQ(c.at(16, 15), kBlack);
    EXPECT_EQ(c.at(12, 15), kBlack);
    EXPECT_EQ(c.at(11, 15), kWhite);
    EXPECT_EQ(c.at(16, 7), kBlack);   // inside the cap, 3 pixels past the end
    EXPECT_EQ(c.at(16, 22), kBlack);
    EXPECT_EQ(c.at(16, 25), kWhite);  // beyond the radius
    EXPECT_EQ(c.at(12, 6), kWhite);   // the cap is round, not square
    EXPECT_EQ(c.at(12, 23), kWhite);
    // Symmetric about the centre column.
    for (int32_t y = 0; y < 32; ++y) {
        for (int32_t d = 0; d < 8; ++d) EXPECT_NEAR(c.at(16 + d, y) & 0xFF, c.at(15 - d, y) & 0xFF, 40) << d << "," << y;
    }
}

TEST(Stroker, JoinsFillCornersAndClosedPathsHaveNoCaps) {
    // A closed square outline four pixels wide.
    ShapeRecords r(0, 1);
    StyleChange select;
    select.line = 1;
    r.change(select);
    r.rectangle(160, 160, 480, 480);
    Canvas c = drawn(shapeBody(32, {}, {LineStyle{80, packRGBA(0, 0, 0)}}, r), 4, 32);
    for (Point p : {Point{16, 8}, Point{8, 16}, Point{24, 16}, Point{16, 24}, Point{8, 8}, Point{24, 24}, Point{24, 8}, Point{8, 24}}) {
        EXPECT_EQ(c.at(p.x, p.y), kBlack) << p.x << "," << p.y;
    }
    EXPECT_EQ(c.at(16, 16), kWhite);
    EXPECT_EQ(c.at(16, 4), kWhite);
    EXPECT_EQ(c.at(3, 3), kWhite);
    // The outer corner is rounded: its very corner pixel is not fully covered.
    EXPECT_NE(c.at(6, 6), kBlack);
}

TEST(Stroker, AMoveStartsANewPathWithoutJoiningAcrossTheGap) {
    ShapeRecords r(0, 1);
    StyleChange select;
    select.line = 1;
    select.moveTo = Point{40, 100};
    r.change(select);
    r.lineTo(120, 100);
    r.moveTo(200, 300);
    r.lineTo(280, 300);
    Canvas c = drawn(shapeBody(32, {}, {LineStyle{20, packRGBA(0, 0, 0)}}, r), 4);
    EXPECT_EQ(c.at(3, 5), kBlack);
    EXPECT_EQ(c.at(12, 15), kBlack);
    int32_t black = 0;
    for (uint32_t p : c.pixels) black += p == kBlack ? 1 : 0;
    EXPECT_EQ(black, 8);
    EXPECT_EQ(c.countNot(kWhite), 8);
}

TEST(Stroker, ZeroLengthSegmentsDrawNothing) {
    EXPECT_EQ(drawn(polyline({{5, 5}, {5, 5}}, 200), 4).countNot(kWhite), 0);
    EXPECT_EQ(drawn(polyline({{5, 5}, {5, 5}}, 20), 1).countNot(kWhite), 0);
}

TEST(Stroker, CurvedStrokesFollowTheCurve) {
    // A quarter-circle-like curve stroked 4 pixels wide: covered along the curve, open inside.
    ShapeRecords r(0, 1);
    StyleChange select;
    select.line = 1;
    select.moveTo = Point{40, 280};
    r.change(select);
    r.curveTo(40, 40, 280, 40);
    for (int32_t m : {1, 2, 4}) {
        Canvas c = drawn(shapeBody(32, {}, {LineStyle{80, packRGBA(0, 0, 0)}}, r), m);
        EXPECT_EQ(c.at(2, 12), kBlack) << m;
        EXPECT_EQ(c.at(12, 2), kBlack) << m;
        EXPECT_EQ(c.at(5, 5), kBlack) << m;  // around the curve's middle, (5, 5) pixels
        EXPECT_EQ(c.at(4, 4), kBlack) << m;
        EXPECT_EQ(c.at(9, 9), kWhite) << m;
        EXPECT_EQ(c.at(1, 1), kWhite) << m;
    }
}

}  // namespace
}  // namespace vexa::test
