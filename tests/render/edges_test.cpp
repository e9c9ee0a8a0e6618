/*
 * Checks how addEdge turns lines and quadratic curves into top-down Edge records on a shape's
 * list, and how it drops, snaps, splits and clips them. It also checks boundsNeedClip, the hit
 * test over the finished list and clipHeadEdges cutting the newest edges to a convex polygon.
 * Every test goes through the EdgeList fixture, which wires one EdgeBuilder to its own pools,
 * shape and paint. Each addEdge call links its edges onto shape.edges, and hitTestEdges and
 * clipHeadEdges read that list afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "render/edge_clip.h"
#include "render/edges.h"
#include "render/geometry.h"

namespace vexa {
namespace {

// Owns everything the builder points at, so the pointers stay valid for the fixture's lifetime.
struct EdgeList {
    RenderPools pools;
    ShapeEdges shape;
    Paint paint;
    EdgeBuilder builder;

    // Every edge gets the fixture's paint as fill0 and the toggle-one rule unless a test changes
    // them. needsClip turns on clipping to the coordinate range.
    explicit EdgeList(bool needsClip = false) {
        builder.pools = &pools;
        builder.shape = &shape;
        builder.fill0 = &paint;
        builder.rule = kRuleToggleOne;
        builder.needsClip = needsClip;
    }
    // Gives the shape's edges back through the pools when the fixture goes out of scope.
    ~EdgeList() { releaseShapeEdges(pools, shape); }

    std::vector<Edge*> edges() const {
        std::vector<Edge*> out;
        // The shape's list is newest first, so inserting each edge at the front reverses it.
        for (Edge* e = shape.edges; e; e = e->next) out.insert(out.begin(), e);  // in the order added
        return out;
    }
};

// A zero-length line and anything at a constant y, including a curve whose control point also lies
// on y = 7, yield no edge.
TEST(AddEdge, DegenerateAndHorizontalEdgesAddNothing) {
    EdgeList list;
    addEdge(list.builder, curveFromLine({5, 5}, {5, 5}));
    addEdge(list.builder, curveFromLine({0, 7}, {100, 7}));
    addEdge(list.builder, Curve{0, 7, 50, 7, 100, 7, false});
    EXPECT_TRUE(list.edges().empty());
}

TEST(AddEdge, NormalisesDirectionAndKeepsPaintsAndRule) {
    EdgeList list;
    Paint other;
    list.builder.fill1 = &other;
    list.builder.rule = kRuleToggleBoth;
    // Runs upward from (10, 50) to (20, 0). It is stored from y0 = 0 at x0 = 20 down to y1 = 50,
    // with direction -1 marking the flip.
    addEdge(list.builder, curveFromLine({10, 50}, {20, 0}));
    addEdge(list.builder, curveFromLine({10, 0}, {20, 50}));
    auto edges = list.edges();
    ASSERT_EQ(edges.size(), 2u);
    EXPECT_EQ(edges[0]->y0, 0);
    EXPECT_EQ(edges[0]->x0, 20);
    EXPECT_EQ(edges[0]->y1, 50);
    EXPECT_EQ(edges[0]->direction, -1);
    EXPECT_EQ(edges[1]->direction, 1);
    // fill0, fill1 and rule are copied from the builder as it stands when the edge is added.
    EXPECT_EQ(edges[1]->fill0, &list.paint);
    EXPECT_EQ(edges[1]->fill1, &other);
    EXPECT_EQ(edges[1]->rule, kRuleToggleBoth);
    EXPECT_TRUE(edges[1]->isLine);
}

TEST(AddEdge, ControlPointsJustOutsideSnapAndFartherOnesSplit) {
    EdgeList snapped;
    addEdge(snapped.builder, Curve{0, 96, 50, 102, 100, 100, false});  // 2 below y1
    auto one = snapped.edges();
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0]->cy, 100);
    EXPECT_FALSE(one[0]->isLine);

    EdgeList split;
    addEdge(split.builder, Curve{0, 96, 50, 103, 100, 100, false});  // 3 below: split at the extremum
    auto two = split.edges();
    ASSERT_EQ(two.size(), 2u);
    // Each piece is monotonic in y, so its control y lies between its ends.
    for (Edge* e : two) {
        EXPECT_LE(e->y0, e->cy);
        EXPECT_LE(e->cy, e->y1);
    }
    // The piece rising back to y1 runs upwards in the source.
    EXPECT_EQ(two[0]->direction, 1);
    EXPECT_EQ(two[1]->direction, -1);
}

TEST(AddEdge, TallCurvesSplitIntoPiecesOfAtMost256) {
    EdgeList curve;
    // The curve spans y 0 to 1000, and four equal pieces of 250 each are the fewest that keep
    // every piece at most 256 tall.
    addEdge(curve.builder, Curve{0, 0, 300, 500, 0, 1000, false});
    auto pieces = curve.edges();
    ASSERT_EQ(pieces.size(), 4u);
    for (Edge* e : pieces) EXPECT_EQ(e->y1 - e->y0, 250);
    EdgeList line;
    // A line as tall as the curve stays one edge; only curves are split by height.
    addEdge(line.builder, curveFromLine({0, 0}, {300, 1000}));
    ASSERT_EQ(line.edges().size(), 1u);
    // A curve flatter than 2 is stored as a line.
    EdgeList flat;
    addEdge(flat.builder, Curve{0, 0, 1, 50, 0, 100, false});
    ASSERT_EQ(flat.edges().size(), 1u);
    EXPECT_TRUE(flat.edges()[0]->isLine);
}

TEST(AddEdge, ClippingFarCoordinates) {
    EdgeList list(true);
    // Edges past the left or right limit become vertical edges on x = -32000 or 32000 with their y
    // range kept. Edges wholly above or below the limit are dropped, so two edges remain.
    addEdge(list.builder, curveFromLine({-90000, -100}, {-80000, 200}));  // far left
    addEdge(list.builder, curveFromLine({70000, 300}, {90000, 500}));     // far right
    addEdge(list.builder, curveFromLine({0, 20000}, {10, 90000}));        // entirely below 16000
    addEdge(list.builder, curveFromLine({0, -90000}, {10, -20000}));      // entirely above
    auto edges = list.edges();
    ASSERT_EQ(edges.size(), 2u);
    EXPECT_EQ(edges[0]->x0, -32000);
    EXPECT_EQ(edges[0]->x1, -32000);
    EXPECT_EQ(edges[0]->y0, -100);
    EXPECT_EQ(edges[0]->y1, 200);
    EXPECT_EQ(edges[1]->x0, 32000);
    EXPECT_EQ(edges[1]->y1, 500);
}

TEST(AddEdge, ClippingSplitsLongEdgesThatReachIn) {
    EdgeList list(true);
    // x rises 200 per unit of y and crosses 0 at y = 500. So x = -16000 at y = 420 and x = 16000
    // at y = 580, and those bounds are the ones checked below.
    addEdge(list.builder, curveFromLine({-100000, 0}, {100000, 1000}));
    auto edges = list.edges();
    ASSERT_FALSE(edges.empty());
    int32_t top = 1000, bottom = 0;
    for (Edge* e : edges) {
        EXPECT_GE(e->x0, -32000);
        EXPECT_LE(e->x1, 32000);
        top = std::min<int32_t>(top, e->y0);
        bottom = std::max<int32_t>(bottom, e->y1);
    }
    // The part inside +-16000 is kept whole.
    EXPECT_LE(top, 420);
    EXPECT_GE(bottom, 580);
}

TEST(AddEdge, HugeCoordinatesNeverWrapIntoTheEdge) {
    // Without the clip flag, coordinates that do not fit 16 bits are still clipped.
    EdgeList list(false);
    addEdge(list.builder, Curve{INT32_MIN, INT32_MIN, 0, 0, INT32_MAX, INT32_MAX, false});
    // Lies beyond x = 32000 while crossing y = 0, so it must come back as an edge on x = 32000
    // starting at y = -5, which the any_of below checks.
    addEdge(list.builder, curveFromLine({40000, -5}, {40001, 5}));
    addEdge(list.builder, Curve{0, 0, INT32_MAX, 1, 0, 2, false});
    for (Edge* e : list.edges()) {
        EXPECT_LE(e->y0, e->y1);
        EXPECT_GE(e->x0, -32000);
        EXPECT_LE(e->x0, 32000);
    }
    auto edges = list.edges();
    ASSERT_FALSE(edges.empty());
    EXPECT_TRUE(std::any_of(edges.begin(), edges.end(), [](Edge* e) { return e->x0 == 32000 && e->y0 == -5; }));
}

TEST(AddEdge, BoundsDecideClipping) {
    // Coordinates of exactly +-32000 still fit. One unit past on any side needs clipping, and an
    // empty Rect does not.
    EXPECT_FALSE(boundsNeedClip(Rect{-32000, 32000, -32000, 32000}));
    EXPECT_TRUE(boundsNeedClip(Rect{-32001, 0, 0, 0}));
    EXPECT_TRUE(boundsNeedClip(Rect{0, 0, 0, 32001}));
    EXPECT_FALSE(boundsNeedClip(Rect{}));
}

TEST(HitTest, SquareBordersFollowTheHalfOpenRule) {
    EdgeList list;
    Curve sides[] = {curveFromLine({0, 0}, {100, 0}), curveFromLine({100, 0}, {100, 100}),
                     curveFromLine({100, 100}, {0, 100}), curveFromLine({0, 100}, {0, 0})};
    // The four sides run clockwise and have no shared-edge overlap, so toggle-one fills the
    // square.
    for (const Curve& c : sides) addEdge(list.builder, c);
    EXPECT_TRUE(hitTestEdges(list.shape.edges, {50, 50}));
    EXPECT_TRUE(hitTestEdges(list.shape.edges, {100, 50}));  // right edge: inside
    EXPECT_TRUE(hitTestEdges(list.shape.edges, {50, 0}));    // top edge: inside
    EXPECT_FALSE(hitTestEdges(list.shape.edges, {0, 50}));   // left edge: outside
    EXPECT_FALSE(hitTestEdges(list.shape.edges, {50, 100})); // bottom edge: outside
    EXPECT_FALSE(hitTestEdges(list.shape.edges, {150, 50}));
    EXPECT_FALSE(hitTestEdges(list.shape.edges, {-5, 50}));
    EXPECT_EQ(list.paint.active, 0);  // flags are reset afterwards
}

TEST(HitTest, CurvesWindingAndHoles) {
    // A circle-like outline of curves with the winding rule, and a hole by toggling.
    EdgeList round;
    round.builder.rule = kRuleWinding;
    Curve quarters[] = {{100, 0, 200, 0, 200, 100, false}, {200, 100, 200, 200, 100, 200, false},
                        {100, 200, 0, 200, 0, 100, false}, {0, 100, 0, 0, 100, 0, false}};
    for (const Curve& c : quarters) addEdge(round.builder, c);
    EXPECT_TRUE(hitTestEdges(round.shape.edges, {100, 100}));
    EXPECT_TRUE(hitTestEdges(round.shape.edges, {170, 100}));
    // (190, 20) lies inside the bounding square but outside the curve, so a plain box test would
    // wrongly hit it.
    EXPECT_FALSE(hitTestEdges(round.shape.edges, {190, 20}));  // outside the bulge of the corner
    EXPECT_FALSE(hitTestEdges(round.shape.edges, {250, 100}));

    EdgeList ring;
    // Two nested squares both toggle under toggle-one, so the inner 30 to 70 square cancels the
    // outer fill there.
    for (int32_t inset : {0, 30}) {
        int32_t a = inset, b = 100 - inset;
        addEdge(ring.builder, curveFromLine({a, a}, {b, a}));
        addEdge(ring.builder, curveFromLine({b, a}, {b, b}));
        addEdge(ring.builder, curveFromLine({b, b}, {a, b}));
        addEdge(ring.builder, curveFromLine({a, b}, {a, a}));
    }
    EXPECT_TRUE(hitTestEdges(ring.shape.edges, {10, 50}));
    EXPECT_FALSE(hitTestEdges(ring.shape.edges, {50, 50}));
}

TEST(EdgeClip, EdgesAreCutToAConvexPolygonAndOnlyThoseAddedLast) {
    for (uint8_t rule : {kRuleToggleOne, kRuleWinding}) {
        EdgeList list;
        list.builder.rule = rule;
        auto square = [&](int32_t x0) {
            const Point corners[] = {{x0, 0}, {x0 + 100, 0}, {x0 + 100, 100}, {x0, 100}};
            for (int32_t i = 0; i < 4; ++i) addEdge(list.builder, curveFromLine(corners[i], corners[(i + 1) % 4]));
        };
        square(200);  // added before: stays whole
        // Marks the list head before the edges to be clipped; clipHeadEdges cuts only edges linked
        // in ahead of this one.
        const Edge* before = list.shape.edges;
        square(0);
        // A curved side too: the square's right half bulges out to x = 140.
        addEdge(list.builder, Curve{100, 0, 180, 50, 100, 100, false});
        addEdge(list.builder, curveFromLine({100, 100}, {100, 0}));
        // A diamond around (50, 50) reaching 60 each way, corners in order.
        const Point diamond[] = {{50, -10}, {110, 50}, {50, 110}, {-10, 50}};
        // Inside the diamond means |x - 50| + |y - 50| <= 60. So (5, 5) at 90 and (108, 20) at 88
        // are cut, while (105, 50) at 55 stays. (105, 50) is also inside the bulge, which reaches
        // x = 140 at y = 50.
        clipHeadEdges(list.pools, list.shape, before, diamond, 4, false);
        const struct {
            Point point;
            bool hit;
        } cases[] = {
            {{50, 50}, true},  {{50, 5}, true},    {{95, 50}, true},  {{105, 50}, true},  // inside both
            {{5, 5}, false},   {{95, 95}, false},  {{108, 20}, false},                     // cut away
            {{150, 50}, false}, {{250, 50}, true}, {{205, 5}, true},                       // the other square
        };
        // Both rules must give the same answers. (250, 50) and (205, 5) lie outside the diamond
        // yet still hit, because the square at 200 was added before the mark.
        for (const auto& c : cases) {
            EXPECT_EQ(hitTestEdges(list.shape.edges, c.point), c.hit)
                << "rule " << int{rule} << " at " << c.point.x << "," << c.point.y;
        }
    }
}

}  // namespace
}  // namespace vexa
