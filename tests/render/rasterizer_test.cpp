/*
 * Renders scenes through the render fixture and checks exact pixel values. It covers aligned
 * fills, dirty-rect limits, even-odd and winding rules, transparent blending, nested clip masks,
 * partial coverage, the cap on composed transparent layers, and the bare Rasterizer API. Most
 * tests run at sampling factors 1, 2 and 4. The over and premultiplied helpers repeat the
 * rasterizer's integer blending, so the expected colors are computed rather than typed in. Pixels
 * keep alpha in the top byte.
 */
#include <gtest/gtest.h>

#include "render/render_fixture.h"

namespace vexa::test {
namespace {

constexpr uint32_t kWhite = pixel(255, 255, 255);
constexpr uint32_t kRed = pixel(255, 0, 0);
constexpr PackedRGBA kRedColor = packRGBA(255, 0, 0);
constexpr PackedRGBA kBlackColor = packRGBA(0, 0, 0);

// Premultiplied composition of a color over a pixel, as the rasterizer does it.
uint32_t over(uint32_t src, uint32_t dst) {
    // Using 256 - alpha means an opaque source (alpha 255) leaves d * 1 >> 8, which is 0 for any
    // byte. So opaque colors replace the pixel.
    uint32_t inverse = 256 - (src >> 24);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
        out |= ((s + ((d * inverse) >> 8)) & 0xFF) << shift;
    }
    return out;
}

// A transparent color as the shape parser premultiplies it.
uint32_t premultiplied(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    // (a + 1) * c >> 8 premultiplies. For alpha 128, red 255 becomes 129 * 255 >> 8 = 128.
    return pixel(((a + 1) * r) >> 8, ((a + 1) * g) >> 8, ((a + 1) * b) >> 8, a);
}

class EverySamplingFactor : public ::testing::TestWithParam<int32_t> {};
INSTANTIATE_TEST_SUITE_P(Rasterizer, EverySamplingFactor, ::testing::Values(1, 2, 4));

TEST_P(EverySamplingFactor, PixelAlignedRectangleFillsExactlyItsPixels) {
    int32_t m = GetParam();
    Canvas canvas(16, 12);
    Scene scene;
    // rectangleShape takes pixel corners, and every sampling factor must cover exactly those
    // pixels with no partial edges.
    scene.add(rectangleShape(2, 3, 7, 9, kRedColor), 32, m);
    render(canvas, scene, m);
    for (int32_t y = 0; y < 12; ++y) {
        for (int32_t x = 0; x < 16; ++x) {
            bool inside = x >= 2 && x < 7 && y >= 3 && y < 9;
            ASSERT_EQ(canvas.at(x, y), inside ? kRed : kWhite) << x << "," << y;
        }
    }
}

TEST_P(EverySamplingFactor, DirtyRectangleLimitsTheDrawing) {
    int32_t m = GetParam();
    Canvas canvas(16, 12, pixel(1, 2, 3));
    Scene scene;
    scene.add(rectangleShape(0, 0, 10, 10, kRedColor), 32, m);
    RenderOptions options;
    // Only pixels in x 4..12 and y 5..8 are redrawn. There, the background repaints white wherever
    // the rectangle is absent, and the pixels outside keep 1,2,3.
    options.dirty = Rect{4, 12, 5, 8};
    render(canvas, scene, m, options);
    for (int32_t y = 0; y < 12; ++y) {
        for (int32_t x = 0; x < 16; ++x) {
            uint32_t expected = pixel(1, 2, 3);
            if (x >= 4 && x < 12 && y >= 5 && y < 8) expected = x < 10 ? kRed : kWhite;
            ASSERT_EQ(canvas.at(x, y), expected) << x << "," << y;
        }
    }
}

TEST_P(EverySamplingFactor, EvenOddLeavesHolesAndRepeatsCancel) {
    int32_t m = GetParam();
    ShapeRecords records(1, 0);
    StyleChange select;
    select.fill0 = 1;
    records.change(select);
    // 200 twips is 10 pixels, and the hole spans pixels 3..7, which is 16 pixels, hence 100 - 16.
    // The repeated strip on rows 10..11 cancels under even-odd.
    records.rectangle(0, 0, 200, 200).rectangle(60, 60, 140, 140);  // hole in the middle
    records.rectangle(0, 200, 200, 240).rectangle(0, 200, 200, 240);  // the same twice: nothing
    Canvas canvas(12, 14);
    Scene scene;
    scene.add(shapeBody(32, {solidFill(kRedColor)}, {}, records), 32, m);
    render(canvas, scene, m);
    EXPECT_EQ(canvas.at(1, 1), kRed);
    EXPECT_EQ(canvas.at(5, 5), kWhite);
    EXPECT_EQ(canvas.at(8, 8), kRed);
    for (int32_t x = 0; x < 12; ++x) EXPECT_EQ(canvas.at(x, 11), kWhite) << x;
    EXPECT_EQ(canvas.countNot(kWhite), 100 - 16);
}

TEST_P(EverySamplingFactor, TransparentPaintBlendsWithTheBitmap) {
    int32_t m = GetParam();
    uint32_t blue = pixel(0, 0, 255);
    Canvas canvas(8, 8, blue);
    Scene scene;
    scene.add(rectangleShape(2, 2, 6, 6, packRGBA(255, 0, 0, 128)), 32, m);
    RenderOptions options;
    // With no background, the paint blends over the existing blue. Red 128 over blue gives blue
    // 255 * 128 >> 8 = 127 and alpha 128 + 127 = 255.
    options.background.reset();
    render(canvas, scene, m, options);
    uint32_t expected = over(premultiplied(255, 0, 0, 128), blue);
    EXPECT_EQ(expected, pixel(128, 0, 127, 255));
    EXPECT_EQ(canvas.at(3, 3), expected);
    EXPECT_EQ(canvas.at(1, 3), blue);
    EXPECT_EQ(canvas.countNot(blue), 16);
}

TEST_P(EverySamplingFactor, ClipLayersShowOnlyInsideEveryEnclosingMask) {
    int32_t m = GetParam();
    Canvas canvas(12, 12);
    Scene scene;
    Paint* outer = scene.addMask(rectangleShape(2, 2, 8, 8, kBlackColor), 32, m);
    size_t clipped = scene.add(rectangleShape(0, 0, 12, 6, kRedColor), 32, m);
    scene.setClip(clipped, outer);
    // The inner mask nests in the outer one, so green shows only where both masks cover: x 5..8
    // and y 6..8.
    Paint* inner = scene.addMask(rectangleShape(5, 0, 12, 12, kBlackColor), 32, m, outer);
    size_t nested = scene.add(rectangleShape(0, 6, 12, 12, packRGBA(0, 255, 0)), 32, m);
    scene.setClip(nested, inner);
    render(canvas, scene, m);
    for (int32_t y = 0; y < 12; ++y) {
        for (int32_t x = 0; x < 12; ++x) {
            uint32_t expected = kWhite;
            if (x >= 2 && x < 8 && y >= 2 && y < 6) expected = kRed;
            if (x >= 5 && x < 8 && y >= 6 && y < 8) expected = pixel(0, 255, 0);
            ASSERT_EQ(canvas.at(x, y), expected) << x << "," << y;
        }
    }
}

TEST_P(EverySamplingFactor, EdgesStartingAboveTheDirtyRectangleAreDrawnFromItsTop) {
    int32_t m = GetParam();
    Canvas canvas(10, 10, 0);
    Scene scene;
    // A triangle whose slanted edges start far above the dirty rows.
    ShapeRecords records(1, 0);
    StyleChange select;
    select.fill1 = 1;
    // The apex is at -100 pixels, so both slanted edges cross rows 0..5 before the dirty rows
    // begin. They must enter at row 6 at the x a full render reaches.
    select.moveTo = Point{100, -2000};
    records.change(select);
    records.lineTo(200, 200).lineTo(0, 200).lineTo(100, -2000);
    Scene reference;
    reference.add(shapeBody(32, {solidFill(kRedColor)}, {}, records), 32, m);
    Canvas full(10, 10, 0);
    render(full, reference, m);
    scene.add(shapeBody(32, {solidFill(kRedColor)}, {}, records), 32, m);
    RenderOptions options;
    options.dirty = Rect{0, 10, 6, 10};
    render(canvas, scene, m, options);
    for (int32_t y = 0; y < 10; ++y) {
        for (int32_t x = 0; x < 10; ++x) ASSERT_EQ(canvas.at(x, y), y >= 6 ? full.at(x, y) : 0u) << x << "," << y;
    }
    EXPECT_EQ(canvas.at(9, 9), kRed);
}

TEST(Rasterizer, AbuttingOpaqueShapesLeaveNoSeam) {
    // A shared edge at x = 5.5 pixels: its pixel is half black, half red, fully opaque,
    // although nothing lies beneath.
    Canvas canvas(10, 4, 0);
    Scene scene;
    ShapeRecords left(1, 0), right(1, 0);
    StyleChange select;
    select.fill1 = 1;
    left.change(select);
    left.rectangle(0, 0, 110, 80);
    right.change(select);
    right.rectangle(110, 0, 200, 80);
    scene.add(shapeBody(32, {solidFill(kBlackColor)}, {}, left), 32, 4);
    scene.add(shapeBody(32, {solidFill(kRedColor)}, {}, right), 32, 4);
    RenderOptions options;
    options.background.reset();
    render(canvas, scene, 4, options);
    EXPECT_EQ(canvas.at(5, 0), pixel(127, 0, 0, 255));
    EXPECT_EQ(canvas.at(4, 1), pixel(0, 0, 0, 255));
    EXPECT_EQ(canvas.at(6, 1), kRed);
    EXPECT_EQ(canvas.countNot(0), 40);
}

TEST(Rasterizer, PartialCoverageAveragesTheSamples) {
    // Black over white covering the left half of pixel 2 and three quarters of pixel 5.
    Canvas canvas(8, 2);
    Scene scene;
    ShapeRecords records(1, 0);
    StyleChange select;
    select.fill1 = 1;
    records.change(select);
    records.rectangle(50, 0, 115, 40);  // x from 2.5 to 5.75 pixels
    scene.add(shapeBody(32, {solidFill(kBlackColor)}, {}, records), 32, 4);
    render(canvas, scene, 4);
    EXPECT_EQ(canvas.at(2, 0), pixel(127, 127, 127));  // 2 * 1020 / 16
    EXPECT_EQ(canvas.at(3, 0), pixel(0, 0, 0));
    EXPECT_EQ(canvas.at(5, 1), pixel(63, 63, 63));  // 1020 / 16
    EXPECT_EQ(canvas.at(6, 1), kWhite);
    // A sliver inside one pixel: from 0.25 to 0.75 of pixel 7.
    Scene sliver;
    ShapeRecords thin(1, 0);
    thin.change(select);
    // 145..155 twips is 7.25..7.75 pixels, half of pixel 7, and 20 twips is one row.
    thin.rectangle(145, 0, 155, 20);
    sliver.add(shapeBody(32, {solidFill(kBlackColor)}, {}, thin), 32, 4);
    render(canvas, sliver, 4);
    EXPECT_EQ(canvas.at(7, 0), pixel(127, 127, 127));
}

TEST(Rasterizer, HalfCoveredPixelOverNothingKeepsPartialAlpha) {
    Canvas canvas(4, 1, 0);
    Scene scene;
    ShapeRecords records(1, 0);
    StyleChange select;
    select.fill1 = 1;
    records.change(select);
    // 10 twips is half a pixel. Over transparent pixels the result stays premultiplied, with red
    // and alpha both 127.
    records.rectangle(10, 0, 80, 20);  // from half of pixel 0
    scene.add(shapeBody(32, {solidFill(kRedColor)}, {}, records), 32, 4);
    RenderOptions options;
    options.background.reset();
    render(canvas, scene, 4, options);
    EXPECT_EQ(canvas.at(0, 0), pixel(127, 0, 0, 127));
    EXPECT_EQ(canvas.at(1, 0), kRed);
}

TEST(Rasterizer, GlyphWindingKeepsOverlapsFilled) {
    // Two overlapping squares wound the same way.
    ShapeRecords records(1, 0);
    StyleChange select;
    select.fill1 = 1;
    records.change(select);
    // 120 twips is 6 pixels, so the squares overlap on pixels 3..5.
    records.rectangle(0, 0, 120, 120).rectangle(60, 60, 180, 180);
    std::vector<uint8_t> glyph = records.bytes();
    Scene scene;
    ShapeEdges edges;
    Paint* paint = newPaint(scene.pools, edges);
    // In blue-first order this is opaque red, matching kRed.
    paint->color = ChannelColor{0, 0, 255, 255};
    ShapeSource source{glyph.data(), static_cast<int32_t>(glyph.size()), 8, 0};
    // Glyph edges get the winding rule. The same records in a shape body toggle with even-odd.
    EXPECT_TRUE(buildGlyphEdges(scene.pools, source, twipsToDevice(4), paint, 4, edges));
    scene.shapes.push_back(edges);
    scene.clips.push_back(nullptr);
    for (Edge* e = edges.edges; e; e = e->next) EXPECT_EQ(e->rule, kRuleWinding);
    Canvas canvas(10, 10);
    render(canvas, scene, 4);
    EXPECT_EQ(canvas.at(4, 4), kRed);  // the overlap
    EXPECT_EQ(canvas.at(1, 1), kRed);
    EXPECT_EQ(canvas.at(8, 8), kRed);
    EXPECT_EQ(canvas.at(7, 1), kWhite);
    // The same outline as a shape toggles: the overlap is a hole.
    Scene toggled;
    toggled.add(shapeBody(32, {solidFill(kRedColor)}, {}, records), 32, 4);
    Canvas second(10, 10);
    render(second, toggled, 4);
    EXPECT_EQ(second.at(4, 4), kWhite);
    EXPECT_EQ(second.at(1, 1), kRed);
}

TEST(Rasterizer, DeepTransparentStacksKeepTheElevenTopmostAndTheLowest) {
    // Fourteen transparent full-cover paints over nothing, each a different color.
    Canvas canvas(4, 4, 0);
    Scene scene;
    std::vector<uint32_t> colors;
    for (uint32_t i = 0; i < 14; ++i) {
        // Strong lowest paints under faint upper ones, so dropping two of them shows.
        uint32_t r = i == 0 ? 255 : 19 * i, g = i == 1 ? 255 : 3 * i, b = i == 2 ? 255 : (97 * i) & 0xFF;
        uint32_t a = i < 3 ? 200 : 12 + i;
        scene.add(rectangleShape(0, 0, 4, 4, packRGBA(r, g, b, a)), 32, 4);
        colors.push_back(premultiplied(r, g, b, a));
    }
    RenderOptions options;
    options.background.reset();
    render(canvas, scene, 4, options);
    uint32_t expected = over(colors[0], 0);
    // At sampling 4, layers 1 and 2 are dropped: the lowest layer is kept under the eleven
    // topmost.
    for (int i = 3; i < 14; ++i) expected = over(colors[i], expected);
    EXPECT_EQ(canvas.at(1, 1), expected);
    // Without supersampling all fourteen are composed.
    Canvas full(4, 4, 0);
    render(full, scene, 1, options);
    uint32_t all = 0;
    for (int i = 0; i < 14; ++i) all = over(colors[i], all);
    EXPECT_EQ(full.at(1, 1), all);
    EXPECT_NE(all, expected);
}

TEST(Rasterizer, OpaquePaintHidesChangesBeneathIt) {
    // Many shapes under an opaque cover: the cover alone decides the pixels.
    Canvas canvas(20, 20);
    Scene scene;
    // Ten nested transparent rectangles sit under one opaque full cover.
    for (int32_t i = 0; i < 10; ++i) scene.add(rectangleShape(i, i, 20 - i, 20 - i, packRGBA(10 * i, 0, 0, 100)), 32, 4);
    scene.add(rectangleShape(0, 0, 20, 20, packRGBA(0, 0, 255)), 32, 4);
    render(canvas, scene, 4);
    EXPECT_EQ(canvas.countNot(pixel(0, 0, 255)), 0);
}

TEST(Rasterizer, NothingBucketedDrawsNothing) {
    Canvas canvas(5, 5, 77);
    Rasterizer rasterizer;
    // setTarget takes the dirty rect and sampling factor, and resetBuckets comes before render.
    // With nothing added, the canvas keeps 77.
    ASSERT_TRUE(rasterizer.setTarget(canvas.target, Rect{0, 5, 0, 5}, 4));
    rasterizer.resetBuckets();
    rasterizer.render();
    rasterizer.flushIfDirty();
    EXPECT_TRUE(rasterizer.blendsOverTarget);
    EXPECT_EQ(canvas.countNot(77), 0);
    // A rectangle that misses the target, or a format without procedures, binds nothing.
    EXPECT_FALSE(rasterizer.setTarget(canvas.target, Rect{10, 20, 0, 5}, 4));
    RenderTarget palette = canvas.target;
    palette.format = 3;
    EXPECT_FALSE(rasterizer.setTarget(palette, Rect{0, 5, 0, 5}, 1));
}

TEST(Rasterizer, ServiceHookRunsEvery32SubScanLines) {
    Canvas canvas(8, 64);
    Scene scene;
    scene.add(rectangleShape(0, 0, 8, 64, kRedColor), 32, 4);
    Rasterizer rasterizer;
    int calls = 0;
    rasterizer.serviceHook = [](void* context) { ++*static_cast<int*>(context); };
    rasterizer.serviceContext = &calls;
    rasterizer.setTarget(canvas.target, Rect{0, 8, 0, 64}, 4);
    rasterizer.resetBuckets();
    rasterizer.addInstance(scene.shapes[0].edges, scene.shapes[0].paints, nullptr);
    rasterizer.render();
    // 64 rows at sampling 4 make 256 sub-scanlines, so the hook runs 256 / 32 = 8 times.
    EXPECT_EQ(calls, 256 / 32);
    EXPECT_EQ(canvas.at(3, 63), kRed);
}

}  // namespace
}  // namespace vexa::test
