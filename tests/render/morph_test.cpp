/*
 * Builds morph shapes from fixture bytes at chosen ratios and checks what buildMorphEdges
 * produces. Ratio 0 must match the start outline built as a plain shape, 65535 must be within one
 * unit of the end outline, and 32768 must interpolate colors and render between the two. Truncated
 * or odd bodies must stop quietly. Morph owns the pools and the edges built into them, and
 * MorphFixture writes one body from a red-to-blue fill pair and a line growing from width 0 to 80
 * twips.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "render/render_fixture.h"

namespace vexa::test {
namespace {

struct Morph {
    RenderPools pools;
    ShapeEdges shape;
    bool complete = false;
    // The destructor body runs before the members are destroyed. So the edges go back into pools
    // while pools still exists.
    ~Morph() { releaseShapeEdges(pools, shape); }
};

// Keeps the linked list's order, so two builds can be compared index by index.
std::vector<Edge*> edgesOf(const ShapeEdges& shape) {
    std::vector<Edge*> out;
    for (Edge* e = shape.edges; e; e = e->next) out.push_back(e);
    return out;
}

// A square turning into a wider, lower diamond-ish quad with a curved side, red to blue,
// with a line growing from 0 to 4 pixels.
struct MorphFixture {
    // The start records carry one fill and one line style. The end records carry none, because the
    // styles come from the morph's paired lists.
    ShapeRecords start{1, 1};
    ShapeRecords end{0, 0};
    std::vector<uint8_t> body;

    MorphFixture() {
        StyleChange select;
        select.fill1 = 1;
        select.line = 1;
        select.moveTo = Point{200, 200};
        start.change(select);
        start.lineTo(600, 200).lineTo(600, 600).lineTo(200, 600).lineTo(200, 200);
        end.moveTo(100, 300);
        // The end outline has the same number of segments as the start, and its second segment is
        // a curve where the start has a line.
        end.lineTo(900, 300).curveTo(1000, 700, 900, 900).lineTo(100, 900).lineTo(100, 300);
        body = morphBody({{solidFill(packRGBA(255, 0, 0)), solidFill(packRGBA(0, 0, 255))}},
                         {{LineStyle{0, packRGBA(0, 0, 0)}, LineStyle{80, packRGBA(0, 0, 0)}}}, start, end);
    }
};

// The matrix and sampling factor must agree. complete is what the build returns for the whole
// body.
void buildAt(Morph& m, const std::vector<uint8_t>& body, uint16_t ratio, int32_t sampling = 4) {
    ShapeBuildParams params;
    params.matrix = twipsToDevice(sampling);
    params.samplingFactor = sampling;
    ShapeSource source{body.data(), static_cast<int32_t>(body.size()), 8, kTagMorphShape};
    m.complete = buildMorphEdges(m.pools, source, params, ratio, m.shape);
}

TEST(MorphShapes, RatioZeroIsTheStartShape) {
    MorphFixture f;
    Morph morph;
    buildAt(morph, f.body, 0);
    EXPECT_TRUE(morph.complete);
    // The start shape on its own, as a plain shape; the line has width 0 at ratio 0, so
    // it draws nothing.
    ShapeRecords plain(1, 0);
    StyleChange select;
    select.fill1 = 1;
    select.moveTo = Point{200, 200};
    plain.change(select);
    plain.lineTo(600, 200).lineTo(600, 600).lineTo(200, 600).lineTo(200, 200);
    Morph reference;
    ShapeBuildParams params;
    params.matrix = twipsToDevice(4);
    params.samplingFactor = 4;
    std::vector<uint8_t> body = shapeBody(32, {solidFill(packRGBA(255, 0, 0))}, {}, plain);
    ShapeSource source{body.data(), static_cast<int32_t>(body.size()), 8, kTagShape3};
    buildShapeEdges(reference.pools, source, params, reference.shape);
    auto a = edgesOf(morph.shape), b = edgesOf(reference.shape);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i]->x0, b[i]->x0);
        EXPECT_EQ(a[i]->y0, b[i]->y0);
        EXPECT_EQ(a[i]->x1, b[i]->x1);
        EXPECT_EQ(a[i]->y1, b[i]->y1);
        EXPECT_EQ(a[i]->rule, b[i]->rule);
    }
    // With blue as the first field, this is opaque red, the start color at ratio 0.
    EXPECT_EQ(a[0]->fill0->color, (ChannelColor{0, 0, 255, 255}));
}

TEST(MorphShapes, FullRatioIsWithinOneUnitOfTheEndShape) {
    MorphFixture f;
    Morph morph;
    // At sampling 1, twips divide by 20. So x 100 and 900 become 5 and 45, y 300 and 900 become 15
    // and 45, and the control (1000, 700) becomes (50, 35).
    buildAt(morph, f.body, 65535, 1);
    EXPECT_TRUE(morph.complete);
    // The fill's edges: the right side is the curve (900,300) -> (1000,700) -> (900,900).
    bool sawCurve = false;
    for (Edge* e : edgesOf(morph.shape)) {
        if (e->fill0->order != 1) continue;  // strokes
        EXPECT_TRUE(std::abs(e->x0 - 5) <= 1 || std::abs(e->x0 - 45) <= 1) << e->x0;
        EXPECT_TRUE(std::abs(e->y0 - 15) <= 1) << e->y0;
        EXPECT_TRUE(std::abs(e->y1 - 45) <= 1) << e->y1;
        if (!e->isLine) {
            sawCurve = true;
            EXPECT_LE(std::abs(e->cx - 50), 1);
            EXPECT_LE(std::abs(e->cy - 35), 1);
        }
    }
    EXPECT_TRUE(sawCurve);
    // Blue fill within one unit; a line about 4 pixels wide strokes it.
    Paint* fill = nullptr;
    for (Paint* p = morph.shape.paints; p; p = p->next) {
        // The last paint with order 1 is the fill.
        if (p->order == 1) fill = p;
    }
    ASSERT_NE(fill, nullptr);
    EXPECT_LE(fill->color.red, 1);
    EXPECT_GE(fill->color.blue, 254);
    EXPECT_GT(edgesOf(morph.shape).size(), 2u);
}

TEST(MorphShapes, HalfwayInterpolatesColorsAndPoints) {
    MorphFixture f;
    Morph morph;
    buildAt(morph, f.body, 32768, 1);
    Paint* fill = nullptr;
    for (Paint* p = morph.shape.paints; p; p = p->next) {
        if (p->order == 1) fill = p;
    }
    ASSERT_NE(fill, nullptr);
    // 255 + (-255 * 0.5 rounded up) = 128; 0 + 127.5 rounded up = 128.
    EXPECT_EQ(fill->color, (ChannelColor{128, 0, 128, 255}));
    Canvas canvas(60, 60);
    Scene scene;
    ShapeBuildParams params;
    params.matrix = twipsToDevice(4);
    params.samplingFactor = 4;
    scene.shapes.emplace_back();
    scene.clips.push_back(nullptr);
    ShapeSource source{f.body.data(), static_cast<int32_t>(f.body.size()), 8, kTagMorphShape};
    // scene.shapes and scene.clips are filled in step, one clip entry (null here) per shape.
    buildMorphEdges(scene.pools, source, params, 32768, scene.shapes[0]);
    render(canvas, scene, 4);
    savePngIfAsked(canvas, "morph_half");
    // Halfway between the two left sides (10 and 5 pixels) and tops (10 and 15).
    EXPECT_EQ(canvas.at(20, 20), pixel(128, 0, 128));
    EXPECT_EQ(canvas.at(2, 20), pixel(255, 255, 255));
}

TEST(MorphShapes, MalformedMorphsStopQuietly) {
    MorphFixture f;
    // Every truncation of the start part, an end offset past the bytes, an empty end shape.
    size_t endShapeAt = 4 + (f.body[0] | (f.body[1] << 8));
    for (size_t n = 0; n < endShapeAt; ++n) {
        std::vector<uint8_t> part(f.body.begin(), f.body.begin() + static_cast<std::ptrdiff_t>(n));
        Morph m;
        buildAt(m, part, 30000);
        EXPECT_FALSE(m.complete) << n;
    }
    std::vector<uint8_t> farOffset = f.body;
    // Setting the top byte makes the offset point far past the body.
    farOffset[3] = 0x7F;
    Morph far;
    buildAt(far, farOffset, 65535);
    EXPECT_TRUE(far.complete);
    EXPECT_FALSE(edgesOf(far.shape).empty());  // start edges drawn unchanged
    ShapeRecords none(0, 0);
    std::vector<uint8_t> noEnd = morphBody({{solidFill(packRGBA(1, 1, 1)), solidFill(packRGBA(2, 2, 2))}}, {}, f.start, none);
    Morph empty;
    buildAt(empty, noEnd, 65535);
    EXPECT_TRUE(empty.complete);
}

}  // namespace
}  // namespace vexa::test
