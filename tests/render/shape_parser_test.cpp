/*
 * Checks buildShapeEdges against shape bytes written with the support writers. Most tests build
 * into a Built, which owns its pools and frees the edges when destroyed, then inspect the paint
 * and edge lists through paintsOf and edgesOf. The mask-seam and huge-coordinate tests go through
 * Scene and render from the fixture instead. Cases cover extended style counts, out-of-range
 * indices, fill rules, color transforms, paint ordering, bitmap and gradient fills, fills-only and
 * mask builds, and truncated or extreme input.
 */
#include <gtest/gtest.h>

#include <vector>

#include "render/bitmaps/bitmap.h"
#include "render/render_fixture.h"

namespace vexa::test {
namespace {

std::vector<Paint*> paintsOf(const ShapeEdges& shape) {
    std::vector<Paint*> out;
    // Inserting at the front reverses the walk, so tests can index paints by style position, e.g.
    // paints[2] for the third fill.
    for (Paint* p = shape.paints; p; p = p->next) out.insert(out.begin(), p);  // in creation order
    return out;
}

std::vector<Edge*> edgesOf(const ShapeEdges& shape) {
    std::vector<Edge*> out;
    for (Edge* e = shape.edges; e; e = e->next) out.push_back(e);
    return out;
}

// complete holds buildShapeEdges' result. The destructor releases edges unconditionally, so a test
// may stop early on a failed ASSERT without leaking the pools.
struct Built {
    RenderPools pools;
    ShapeEdges shape;
    bool complete = false;
    ~Built() { releaseShapeEdges(pools, shape); }
};

void build(Built& b, const std::vector<uint8_t>& body, int32_t tagCode, const ShapeBuildParams& params = {}) {
    ShapeSource source{body.data(), static_cast<int32_t>(body.size()), 8, tagCode};
    b.complete = buildShapeEdges(b.pools, source, params, b.shape);
}

// Draws the square (0, 0) to (200, 200) in twips after the given style change. With only a fill
// selected, just its two vertical sides become edges, as the first test checks.
ShapeRecords selectAndDraw(int fillBits, int lineBits, const StyleChange& select) {
    ShapeRecords r(fillBits, lineBits);
    r.change(select);
    r.rectangle(0, 0, 200, 200);
    return r;
}

StyleChange fills(std::optional<int32_t> fill0, std::optional<int32_t> fill1) {
    StyleChange c;
    c.fill0 = fill0;
    c.fill1 = fill1;
    return c;
}

TEST(ShapeParser, ExtendedFillCountReadsTheStoredCount) {
    std::vector<FillStyle> three = {solidFill(packRGBA(1, 0, 0)), solidFill(packRGBA(2, 0, 0)), solidFill(packRGBA(3, 0, 0))};
    std::vector<uint8_t> body = styleArrays(three, {}, true, /*extendedCounts=*/true);
    // With extendedCounts the count is written as 255 followed by two bytes, low byte first: three
    // fills give 255, 3, 0.
    EXPECT_EQ(body[0], 255);
    EXPECT_EQ(body[1], 3);
    EXPECT_EQ(body[2], 0);
    // Two fill bits hold index 3, which selects the third style, so the edges' fill0 must be
    // paints[2].
    std::vector<uint8_t> records = selectAndDraw(2, 0, fills(3, std::nullopt)).bytes();
    body.insert(body.end(), records.begin(), records.end());
    Built b;
    build(b, body, 32);
    EXPECT_TRUE(b.complete);
    auto paints = paintsOf(b.shape);
    ASSERT_EQ(paints.size(), 3u);
    EXPECT_EQ(paints[2]->color.red, 3);
    auto edges = edgesOf(b.shape);
    ASSERT_EQ(edges.size(), 2u);  // the two vertical sides
    EXPECT_EQ(edges[0]->fill0, paints[2]);
}

TEST(ShapeParser, FillIndexBeyondTheCountMeansNoFill) {
    std::vector<FillStyle> three(3, solidFill(packRGBA(9, 9, 9)));
    Built b;
    // Three fill bits allow index 7, which is beyond the three styles, so no edge is built. Line
    // index 3 against two line styles likewise builds none.
    build(b, shapeBody(32, three, {}, selectAndDraw(3, 0, fills(7, std::nullopt))), 32);
    EXPECT_TRUE(b.complete);
    EXPECT_TRUE(edgesOf(b.shape).empty());
    StyleChange line;
    line.line = 3;
    Built lines;
    build(lines, shapeBody(32, {}, {LineStyle{}, LineStyle{}}, selectAndDraw(0, 2, line)), 32);
    EXPECT_TRUE(edgesOf(lines.shape).empty());
}

TEST(ShapeParser, RuleFollowsTheSelectedFills) {
    std::vector<FillStyle> two = {solidFill(packRGBA(1, 0, 0)), solidFill(packRGBA(2, 0, 0))};
    Built both;
    // Selecting both fills gives kRuleToggleBoth with one paint per side. With fill0 = 0 only one
    // side is filled, so the rule becomes kRuleToggleOne.
    build(both, shapeBody(32, two, {}, selectAndDraw(2, 0, fills(1, 2))), 32);
    auto paints = paintsOf(both.shape);
    for (Edge* e : edgesOf(both.shape)) {
        EXPECT_EQ(e->rule, kRuleToggleBoth);
        EXPECT_EQ(e->fill0, paints[0]);
        EXPECT_EQ(e->fill1, paints[1]);
    }
    Built right;
    build(right, shapeBody(32, two, {}, selectAndDraw(2, 0, fills(0, 2))), 32);
    auto rightPaints = paintsOf(right.shape);
    for (Edge* e : edgesOf(right.shape)) {
        EXPECT_EQ(e->rule, kRuleToggleOne);
        EXPECT_EQ(e->fill0, rightPaints[1]);  // fill1 moved to fill0
        EXPECT_EQ(e->fill1, nullptr);
    }
}

TEST(ShapeParser, ColorsTransformThenPremultiply) {
    Built rgb;
    build(rgb, shapeBody(22, {solidFill(packRGBA(10, 20, 30, 7))}, {}, selectAndDraw(1, 0, fills(1, std::nullopt))), 22);
    ASSERT_EQ(paintsOf(rgb.shape).size(), 1u);
    // Tag 22 stores no alpha, so alpha reads as 255 even though packRGBA was given 7. ChannelColor
    // lists blue, green, red, alpha.
    EXPECT_EQ(paintsOf(rgb.shape)[0]->color, (ChannelColor{30, 20, 10, 255}));  // no alpha in the data
    EXPECT_FALSE(paintsOf(rgb.shape)[0]->transparent);

    ShapeBuildParams params;
    // Multipliers are in 256ths: rMul 512 doubles red from 100 to 200, and aMul 128 halves alpha
    // from 255 to 127. Green keeps its 200.
    params.colorTransform.flags = kCxformHasMultiply | kCxformHasAdd;
    params.colorTransform.rMul = 512;
    params.colorTransform.aMul = 128;
    params.colorTransform.bAdd = 5;
    Built rgba;
    build(rgba, shapeBody(32, {solidFill(packRGBA(100, 200, 0, 255))}, {}, selectAndDraw(1, 0, fills(1, std::nullopt))), 32,
          params);
    Paint* p = paintsOf(rgba.shape)[0];
    // Red 200, green 200, blue 5, alpha 127, then premultiplied by (127 + 1) / 256.
    EXPECT_EQ(p->color, (ChannelColor{2, 100, 100, 127}));
    EXPECT_TRUE(p->transparent);
    EXPECT_EQ(p->kind, PaintKind::solid);
}

TEST(ShapeParser, StyleOrdersStackLinesAboveFillsAndLaterArraysAboveEarlier) {
    // Two fills and one line come first, then one new fill and one new line. The expected orders
    // are 1 and 2 for the first fills, 3 for the first line, 4 for the new fill and 5 for the new
    // line. The reds 1, 2, 3, 5, 6 tie each order to its style.
    ShapeRecords records(2, 1);
    StyleChange first;
    first.fill0 = 1;
    first.line = 1;
    records.change(first);
    records.rectangle(0, 0, 100, 100);
    StyleChange second;
    second.fill0 = 1;
    second.line = 1;
    // newStyles replaces both arrays, and its change selects index 1 of the new ones for the
    // second rectangle.
    records.newStyles({solidFill(packRGBA(5, 5, 5))}, {LineStyle{40, packRGBA(6, 6, 6)}}, true, second);
    records.rectangle(200, 0, 300, 100);
    Built b;
    build(b, shapeBody(32, {solidFill(packRGBA(1, 1, 1)), solidFill(packRGBA(2, 2, 2))}, {LineStyle{20, packRGBA(3, 3, 3)}},
                       records),
          32);
    EXPECT_TRUE(b.complete);
    auto paints = paintsOf(b.shape);
    ASSERT_EQ(paints.size(), 5u);
    const uint32_t orders[] = {1, 2, 3, 4, 5};
    const uint16_t reds[] = {1, 2, 3, 5, 6};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(paints[i]->order, orders[i]) << i;
        EXPECT_EQ(paints[i]->color.red, reds[i]) << i;
    }
    // Edges of the second rectangle use the new arrays' paints.
    bool usesNewFill = false, usesNewLine = false;
    for (Edge* e : edgesOf(b.shape)) {
        usesNewFill |= e->fill0 == paints[3];
        // Stroke edges carry their line paint in fill0, as fill edges carry their fill.
        usesNewLine |= e->fill0 == paints[4];
    }
    EXPECT_TRUE(usesNewFill);
    EXPECT_TRUE(usesNewLine);
}

TEST(ShapeParser, BitmapFillsResolveOrFallBackToRed) {
    Matrix m = matrixScale(20 * 65536, 20 * 65536);
    // Style 0 names bitmap id 7, which find resolves. Style 1 names id 8, which it does not. The
    // third is a solid fill read after both.
    std::vector<FillStyle> styles = {bitmapFill(7, m, 0x41), bitmapFill(8, m, 0x40), solidFill(packRGBA(0, 0, 255))};
    // Static so the capture-free lambda can return its address.
    static Bitmap marker;
    ShapeBuildParams params;
    params.colorTransform.flags = kCxformHasAdd;
    params.colorTransform.gAdd = 3;
    params.bitmaps.find = [](void*, uint16_t id) -> Bitmap* { return id == 7 ? &marker : nullptr; };
    Built b;
    build(b, shapeBody(32, styles, {}, selectAndDraw(2, 0, fills(1, std::nullopt))), 32, params);
    EXPECT_TRUE(b.complete);
    auto paints = paintsOf(b.shape);
    ASSERT_EQ(paints.size(), 3u);
    EXPECT_EQ(paints[0]->kind, PaintKind::bitmap);
    EXPECT_EQ(paints[0]->bitmap, &marker);
    EXPECT_EQ(paints[0]->fillType, 0x41);
    EXPECT_EQ(paints[0]->fillMatrix, m);
    // The bitmap paint stores the transform itself instead of having it applied to a color.
    EXPECT_EQ(paints[0]->colorTransform, params.colorTransform);
    EXPECT_EQ(paints[1]->kind, PaintKind::solid);  // id 8 is missing
    // The fallback is opaque red, written blue first, and it ignores gAdd: green stays 0.
    EXPECT_EQ(paints[1]->color, (ChannelColor{0, 0, 255, 255}));
    EXPECT_FALSE(paints[1]->transparent);
    EXPECT_EQ(paints[2]->color, (ChannelColor{255, 3, 0, 255}));  // parsing stayed in step
}

TEST(ShapeParser, GradientsKeepEightStopsAndStayInStep) {
    std::vector<GradientStop> stops;
    // Ten stops with ratios 0, 25, up to 225. Only the first eight are kept, so the last kept stop
    // has ratio 175 and red 7, and the solid style after them must still be read correctly.
    for (int i = 0; i < 10; ++i) stops.push_back({static_cast<uint8_t>(i * 25), packRGBA(i, 0, 0, 255)});
    Matrix m = matrixScale(65536 / 2, 65536 / 2);
    std::vector<FillStyle> styles = {gradientFill(0x12, m, stops),
                                     gradientFill(0x10, m, {{0, packRGBA(1, 1, 1, 255)}, {255, packRGBA(2, 2, 2, 0)}}),
                                     solidFill(packRGBA(4, 5, 6))};
    Built b;
    build(b, shapeBody(32, styles, {}, selectAndDraw(2, 0, fills(1, std::nullopt))), 32);
    EXPECT_TRUE(b.complete);
    auto paints = paintsOf(b.shape);
    ASSERT_EQ(paints.size(), 3u);
    EXPECT_EQ(paints[0]->kind, PaintKind::gradient);
    EXPECT_EQ(paints[0]->fillType, 0x12);
    EXPECT_EQ(paints[0]->stopCount, 8);
    EXPECT_EQ(paints[0]->stopRatios[7], 175);
    EXPECT_EQ(redOf(paints[0]->stopColors[7]), 7u);
    EXPECT_EQ(paints[0]->fillMatrix, m);
    EXPECT_FALSE(paints[0]->transparent);
    EXPECT_TRUE(paints[1]->transparent);  // a stop with alpha 0
    EXPECT_EQ(paints[2]->color, (ChannelColor{6, 5, 4, 255}));

    // An alpha-lowering transform marks a gradient transparent and changes its stops.
    ShapeBuildParams params;
    params.colorTransform.flags = kCxformHasMultiply;
    // aMul 200 scales stop alpha 255 to 255 × 200 / 256 = 199.2, stored as 199, so the gradient
    // becomes transparent.
    params.colorTransform.aMul = 200;
    Built faded;
    build(faded, shapeBody(32, {styles[0]}, {}, selectAndDraw(1, 0, fills(1, std::nullopt))), 32, params);
    EXPECT_TRUE(paintsOf(faded.shape)[0]->transparent);
    EXPECT_EQ(alphaOf(paintsOf(faded.shape)[0]->stopColors[0]), 199u);
}

TEST(ShapeParser, FillsOnlyAndMaskLayers) {
    ShapeRecords records(1, 1);
    StyleChange select;
    select.fill0 = 1;
    select.line = 1;
    records.change(select);
    records.rectangle(0, 0, 200, 200);
    std::vector<uint8_t> body = shapeBody(32, {solidFill(packRGBA(1, 2, 3))}, {LineStyle{40, packRGBA(0, 0, 0)}}, records);
    Built all;
    build(all, body, 32);
    EXPECT_EQ(paintsOf(all.shape).size(), 2u);
    size_t withLines = edgesOf(all.shape).size();

    ShapeBuildParams params;
    // The body holds one fill and a 40-twip line. fillsOnly drops the line's paint and its stroke
    // edges, leaving the fill's two sides.
    params.fillsOnly = true;
    Built fillsOnly;
    build(fillsOnly, body, 32, params);
    EXPECT_EQ(paintsOf(fillsOnly.shape).size(), 1u);
    EXPECT_EQ(edgesOf(fillsOnly.shape).size(), 2u);
    EXPECT_LT(edgesOf(fillsOnly.shape).size(), withLines);

    Paint mask;
    mask.kind = PaintKind::mask;
    params.fillsOnly = false;
    // With maskPaint set, no paints are created, and every edge points to the caller's mask paint.
    params.maskPaint = &mask;
    Built masked;
    build(masked, body, 32, params);
    EXPECT_TRUE(paintsOf(masked.shape).empty());
    auto edges = edgesOf(masked.shape);
    ASSERT_EQ(edges.size(), 2u);
    // Both sides wind the same way round.
    EXPECT_NE(edges[0]->direction, edges[1]->direction);
    for (Edge* e : edges) {
        EXPECT_EQ(e->fill0, &mask);
        EXPECT_EQ(e->fill1, nullptr);
        EXPECT_EQ(e->rule, kRuleWinding);
    }
}

TEST(ShapeParser, MaskOfAdjacentFillsHasNoSeamOrHole) {
    // Two fills sharing an edge (fill0 left, fill1 right) used as a mask: the shared edge
    // has the mask on both sides and must not switch it.
    ShapeRecords records(2, 0);
    StyleChange left;
    left.fill1 = 1;
    left.moveTo = Point{0, 0};
    records.change(left);
    records.lineTo(100, 0);
    StyleChange shared;
    shared.fill0 = 2;
    records.change(shared);
    records.lineTo(100, 200);
    StyleChange back;
    back.fill0 = 0;
    back.fill1 = 1;
    records.change(back);
    records.lineTo(0, 200).lineTo(0, 0);
    // The right square's other three sides end at (100, 200). The shared side was drawn only once,
    // carrying both fills.
    StyleChange rightSide;
    rightSide.fill0 = 0;
    rightSide.fill1 = 2;
    rightSide.moveTo = Point{100, 0};
    records.change(rightSide);
    records.lineTo(200, 0).lineTo(200, 200).lineTo(100, 200);
    std::vector<uint8_t> body =
        shapeBody(32, {solidFill(packRGBA(1, 1, 1)), solidFill(packRGBA(2, 2, 2))}, {}, records);
    // At m = 1 the two squares span pixels 0 to 10, with the shared side at x = 5. Pixels 4 and 6
    // sit on either side of it, and all 100 pixels must turn red under the mask.
    Canvas canvas(10, 10);
    Scene scene;
    Paint* mask = scene.addMask(body, 32, 1);
    size_t content = scene.add(rectangleShape(0, 0, 10, 10, packRGBA(255, 0, 0)), 32, 1);
    scene.setClip(content, mask);
    render(canvas, scene, 1);
    EXPECT_EQ(canvas.countNot(pixel(255, 255, 255)), 100);
    EXPECT_EQ(canvas.at(4, 4), pixel(255, 0, 0));
    EXPECT_EQ(canvas.at(6, 4), pixel(255, 0, 0));
}

TEST(ShapeParser, TruncatedAndOversizedDataStopsQuietly) {
    std::vector<uint8_t> body = shapeBody(32, {solidFill(packRGBA(1, 2, 3))}, {}, selectAndDraw(1, 0, fills(1, std::nullopt)));
    // Every truncation: no crash, never complete, nothing past the bytes read.
    for (size_t n = 0; n + 1 < body.size(); ++n) {
        std::vector<uint8_t> part(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(n));
        Built b;
        build(b, part, 32);
        EXPECT_FALSE(b.complete) << n;
        EXPECT_LE(paintsOf(b.shape).size(), 1u);
    }
    // A fill count far larger than the tag.
    std::vector<uint8_t> huge = {255, 0xFF, 0xFF, 0x00, 1, 2, 3, 4};
    Built b;
    build(b, huge, 32);
    EXPECT_FALSE(b.complete);
    EXPECT_LE(paintsOf(b.shape).size(), 2u);
    // Nothing at all.
    Built empty;
    ShapeSource none{nullptr, 0, 8, 32};
    EXPECT_FALSE(buildShapeEdges(empty.pools, none, ShapeBuildParams{}, empty.shape));
}

TEST(ShapeParser, HugeCoordinatesAndDegenerateMatrices) {
    // Edge deltas hold at most 17 bits; moves reach far out.
    const int32_t far = -1000000000;
    ShapeRecords records(1, 1);
    StyleChange select;
    select.fill1 = 1;
    select.line = 1;
    select.moveTo = Point{far, far};
    records.change(select);
    records.curveTo(far + 60000, far, far + 60000, far + 60000).lineTo(far, far + 60000).lineTo(far, far);
    records.moveTo(-3000, -3000);
    records.curveTo(60000, -3000, 60000, 60000).lineTo(-3000, 60000).lineTo(-3000, -3000);
    std::vector<uint8_t> body = shapeBody(32, {solidFill(packRGBA(0, 0, 255))}, {LineStyle{65535, packRGBA(0, 0, 0)}}, records);
    // The matrices run from all zero, through near-maximal scale, then both off-diagonal terms set
    // with extreme translation, to identity with a small shift and the usual m = 4 mapping.
    const Matrix matrices[] = {Matrix{0, 0, 0, 0, 0, 0}, Matrix{0x7FFFFFFF, 0, 0, 0x7FFFFFFF, 0, 0},
                               Matrix{0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF, 0x7FFFFFFF, INT32_MAX, INT32_MIN},
                               Matrix{1, 0, 0, 1, 5, 5}, twipsToDevice(4)};
    for (const Matrix& m : matrices) {
        ShapeBuildParams params;
        params.matrix = m;
        params.samplingFactor = 4;
        params.deviceBounds = Rect{-100000, 100000, -100000, 100000};
        Canvas canvas(32, 32);
        Scene scene;
        scene.add(body, 32, params);
        // Rendering also runs the rasterizer over whatever edges were built. Each edge must then
        // run downward and keep x0 within ±32000, even though deviceBounds reaches ±100000.
        render(canvas, scene, 4);
        for (Edge* e = scene.shapes[0].edges; e; e = e->next) {
            EXPECT_LE(e->y0, e->y1);
            EXPECT_GE(e->x0, -32000);
            EXPECT_LE(e->x0, 32000);
        }
    }
}

}  // namespace
}  // namespace vexa::test
