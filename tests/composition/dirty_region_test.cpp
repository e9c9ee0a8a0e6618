// Dirty rectangles: growth by two pixels, clipping to the screen, the merge rule that
// keeps at most three, and the split of overlapping pairs before drawing.
#include <gtest/gtest.h>

#include <vector>

#include "movie/display_list.h"
#include "player/composition/stage_view.h"
#include "render/geometry.h"
#include "render/target_bitmap.h"

namespace vexa::composition {
namespace {

// A stage view over an empty display list with a 200 x 100 target at a quality level,
// with the first full-screen draw already done.
struct EmptyStage {
    DisplayList list;
    TargetBitmap bitmap;
    StageView view{list};
    explicit EmptyStage(int32_t level = kQualityHigh) {
        bitmap.create(kPixelFormat32, 200, 100);
        view.quality.level = level;
        bindTarget(view, bitmap.target(), Rect{0, 4000, 0, 2000});
        drawDirty(view);
    }
};

bool covers(const DirtyRegion& region, Point p) {
    for (int32_t i = 0; i < region.count; ++i) {
        if (rectContainsPoint(region.rects[i], p)) return true;
    }
    return false;
}

TEST(DirtyRegions, OnePixelChangeAtHighQualityDirtiesFivePixelsEachWay) {
    EmptyStage stage;
    ASSERT_EQ(stage.view.samplingFactor, 4);
    invalidate(stage.view, Rect{40, 44, 40, 44});  // pixel (10, 10)
    ASSERT_EQ(stage.view.dirty.count, 1);
    EXPECT_EQ(stage.view.dirty.rects[0], (Rect{32, 52, 32, 52}));
    EXPECT_EQ(drawDirty(stage.view), (Rect{8, 13, 8, 13}));
    EXPECT_EQ(stage.view.dirty.count, 0);
    EXPECT_TRUE(drawDirty(stage.view).isEmpty());
}

TEST(DirtyRegions, GrowthFollowsTheSamplingFactor) {
    for (int32_t level : {kQualityLow, kQualityMedium}) {
        EmptyStage stage(level);
        int32_t m = samplingFactorFor(level);
        invalidate(stage.view, Rect{10 * m, 11 * m, 10 * m, 11 * m});
        EXPECT_EQ(drawDirty(stage.view), (Rect{8, 13, 8, 13})) << level;
    }
}

TEST(DirtyRegions, RectanglesAreClippedToTheScreenOrIgnored) {
    EmptyStage stage;
    invalidate(stage.view, Rect{-400, 40, -400, 40});
    ASSERT_EQ(stage.view.dirty.count, 1);
    EXPECT_EQ(stage.view.dirty.rects[0], (Rect{0, 48, 0, 48}));
    invalidate(stage.view, Rect{900, 1000, 10, 20});  // beyond x = 800 sub-pixels
    invalidate(stage.view, Rect{10, 20, -100, -9});   // above, even when grown
    EXPECT_EQ(stage.view.dirty.count, 1);
    // Just touching the screen after growing counts.
    invalidate(stage.view, Rect{808, 900, 300, 380});
    EXPECT_EQ(stage.view.dirty.count, 2);
    EXPECT_EQ(stage.view.dirty.rects[1], (Rect{800, 800, 292, 388}));
}

TEST(DirtyRegions, FiveSeparateChangesFarApartEndAsThreeRectangles) {
    EmptyStage stage;
    const std::vector<Point> changes{{20, 20}, {780, 20}, {20, 380}, {780, 380}, {400, 200}};
    for (Point p : changes) invalidate(stage.view, Rect{p.x, p.x + 4, p.y, p.y + 4});
    const DirtyRegion& dirty = stage.view.dirty;
    EXPECT_EQ(dirty.count, 3);
    for (Point p : changes) EXPECT_TRUE(covers(dirty, {p.x + 2, p.y + 2})) << p.x << "," << p.y;
    EXPECT_EQ(dirty.unionRect, (Rect{12, 792, 12, 392}));
}

TEST(DirtyRegions, AMergeThatSavesAreaHappensAtOnce) {
    DirtyRegion region;
    addDirtyRect(region, Rect{0, 100, 0, 100});
    addDirtyRect(region, Rect{10, 110, 0, 100});  // union 11000 < 20000
    ASSERT_EQ(region.count, 1);
    EXPECT_EQ(region.rects[0], (Rect{0, 110, 0, 100}));
    EXPECT_EQ(region.areas[0], 11000);
    addDirtyRect(region, Rect{500, 510, 500, 510});  // far away: kept apart
    EXPECT_EQ(region.count, 2);
}

struct SplitCase {
    Rect a, b;
    Rect firstExpected, secondExpected;
};

TEST(DirtyRegions, OverlappingPairsSplitIntoDisjointRectanglesCoveringTheirUnion) {
    const SplitCase cases[] = {
        // Equal cost either way: the top band alone, the middle joined with the bottom.
        {{0, 100, 0, 100}, {50, 150, 50, 150}, {0, 100, 0, 50}, {0, 150, 50, 150}},
        // A wide short one over a tall narrow one: top and middle joined is cheaper.
        {{0, 100, 0, 60}, {40, 60, 50, 200}, {0, 100, 0, 60}, {40, 60, 60, 200}},
        // Given lower one first, and the upper one reaching further down.
        {{40, 60, 20, 40}, {0, 100, 0, 100}, {0, 100, 0, 20}, {0, 100, 20, 100}},
    };
    for (const SplitCase& c : cases) {
        DirtyRegion region;
        region.rects[0] = c.a;
        region.rects[1] = c.b;
        region.areas[0] = dirtyArea(c.a);
        region.areas[1] = dirtyArea(c.b);
        region.count = 2;
        splitOverlaps(region);
        ASSERT_EQ(region.count, 2);
        EXPECT_EQ(region.rects[0], c.firstExpected);
        EXPECT_EQ(region.rects[1], c.secondExpected);
        EXPECT_FALSE(rectOverlapsStrict(region.rects[0], region.rects[1]));
        EXPECT_LE(region.areas[0] + region.areas[1], dirtyArea(rectUnion(c.a, c.b)));
        for (const Rect& r : {c.a, c.b}) {
            for (int32_t y = r.ymin; y <= r.ymax; y += 5) {
                for (int32_t x = r.xmin; x <= r.xmax; x += 5) ASSERT_TRUE(covers(region, {x, y})) << x << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace vexa::composition
