// Drawn shapes: what the drawing operations keep and the tagShape3 bytes they become,
// drawn by the shape code: fills closed, later fills over earlier outlines, long edges
// in pieces, many outlines in one fill, and the bounds.
#include <gtest/gtest.h>

#include <vector>

#include "render/drawn_shape.h"
#include "render/render_fixture.h"

namespace vexa::test {
namespace {

constexpr uint32_t kWhite = pixel(255, 255, 255);
constexpr uint32_t kRed = pixel(255, 0, 0);
constexpr uint32_t kGreen = pixel(0, 255, 0);

Point at(int32_t xPixels, int32_t yPixels) { return Point{xPixels * 20, yPixels * 20}; }

// The drawing on a canvas at sampling factor 4.
Canvas drawn(DrawnShape& shape, int32_t width = 40, int32_t height = 40) {
    const std::vector<uint8_t>* bytes = drawnShapeBytes(shape);
    EXPECT_NE(bytes, nullptr);
    Canvas canvas(width, height);
    Scene scene;
    scene.add(*bytes, 32, 4);
    render(canvas, scene, 4);
    return canvas;
}

void square(DrawnShape& shape, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    moveDrawnPen(shape, at(x0, y0));
    drawLine(shape, at(x1, y0));
    drawLine(shape, at(x1, y1));
    drawLine(shape, at(x0, y1));
}

int32_t countOf(const Canvas& canvas, uint32_t value) {
    return static_cast<int32_t>(canvas.pixels.size()) - canvas.countNot(value);
}

TEST(DrawnShape, FillsAreClosedAndOutlinesDrawnWithThem) {
    DrawnShape shape;
    // An open fill is drawn closed; a move closes the path it leaves.
    beginDrawnFill(shape, solidDrawnFill(packRGBA(255, 0, 0)));
    square(shape, 0, 0, 10, 10);
    moveDrawnPen(shape, at(20, 0));
    drawLine(shape, at(30, 0));
    drawLine(shape, at(30, 10));
    Canvas canvas = drawn(shape);
    EXPECT_EQ(countOf(canvas, kRed), 10 * 10 + 10 * 10 / 2 - 5);  // the square and the triangle's full pixels
    EXPECT_EQ(canvas.at(5, 5), kRed);
    EXPECT_EQ(canvas.at(29, 1), kRed);
    EXPECT_EQ(canvas.at(21, 8), kWhite);
    // endFill leaves the shape as it was drawn; encoding again gives the same bytes.
    const std::vector<uint8_t> before = *drawnShapeBytes(shape);
    endDrawnFill(shape);
    EXPECT_EQ(*drawnShapeBytes(shape), before);
}

TEST(DrawnShape, ALaterFillCoversAnEarlierOutline) {
    DrawnShape shape;
    DrawnLine green{80, packRGBA(0, 255, 0)};  // 4 pixels
    setDrawnLine(shape, &green);
    moveDrawnPen(shape, at(0, 20));
    drawLine(shape, at(40, 20));
    setDrawnLine(shape, nullptr);
    beginDrawnFill(shape, solidDrawnFill(packRGBA(255, 0, 0)));
    square(shape, 10, 0, 20, 40);
    endDrawnFill(shape);
    Canvas canvas = drawn(shape);
    EXPECT_EQ(canvas.at(5, 19), kGreen);
    EXPECT_EQ(canvas.at(15, 19), kRed);
    EXPECT_EQ(canvas.at(30, 21), kGreen);
    EXPECT_EQ(shape.styles.size(), 2u);
}

TEST(DrawnShape, LongEdgesAndManyOutlinesStillParse) {
    DrawnShape shape;
    // Edges longer than an edge record holds go in pieces; 300 outlines in one fill take
    // the long count form.
    beginDrawnFill(shape, solidDrawnFill(packRGBA(255, 0, 0)));
    moveDrawnPen(shape, Point{-100000, -100000});
    drawLine(shape, Point{100000, -100000});
    drawCurve(shape, Point{200000, 0}, Point{100000, 100000});
    drawLine(shape, Point{-100000, 100000});
    for (int i = 0; i < 300; ++i) {
        DrawnLine line{static_cast<uint16_t>(20 + i), packRGBA(0, 0, 255)};
        setDrawnLine(shape, &line);
        drawLine(shape, Point{-100000, 100000 - i});
    }
    endDrawnFill(shape);
    EXPECT_EQ(shape.lines.size(), 300u);
    Canvas canvas = drawn(shape);
    EXPECT_EQ(countOf(canvas, kRed), 40 * 40);
}

TEST(DrawnShape, BoundsTakeCurvesAndHalfTheOutline) {
    DrawnShape shape;
    EXPECT_TRUE(isDrawnShapeEmpty(shape));
    moveDrawnPen(shape, at(5, 5));
    EXPECT_TRUE(isDrawnShapeEmpty(shape));  // a move draws nothing
    beginDrawnFill(shape, solidDrawnFill(0));
    drawCurve(shape, at(5, 25), at(25, 5));
    EXPECT_EQ(shape.bounds, (Rect{100, 500, 100, 300}));
    DrawnLine wide{40, 0};
    setDrawnLine(shape, &wide);
    drawLine(shape, at(30, 5));
    EXPECT_EQ(shape.bounds, (Rect{100, 620, 80, 300}));
    clearDrawnShape(shape);
    EXPECT_TRUE(isDrawnShapeEmpty(shape));
    EXPECT_FALSE(shape.hasLine);
}

}  // namespace
}  // namespace vexa::test
