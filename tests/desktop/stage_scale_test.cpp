/*
 * Tests the stage view helpers that act on a StageScale. zoomView scales the zoom rectangle around
 * its middle or a given point and keeps it inside the movie. actualSizeView and showAllView switch
 * scale modes and clear the zoom, and allowScale replaces the whole mode. noteStageSize decides
 * when a no-scale stage reports a resize. Rects run left, right, top, bottom in units of 20 per
 * pixel.
 */
#include "player/stage_scale.h"

#include <gtest/gtest.h>

#include "desktop/menu_state.h"
#include "render/geometry.h"

namespace vexa {
namespace {

const Rect kMovie{0, 11000, 0, 8000};  // 550 × 400 pixels

TEST(StageScale, ZoomInHalvesTheViewAroundItsMiddle) {
    StageScale view;
    // Halving 11000 × 8000 around 5500,4000 gives 2750..8250 and 2000..6000; a second halving
    // gives width 2750 around the same middle, 4125..6875.
    zoomView(view, kMovie, kZoomInFactor, nullptr);
    EXPECT_EQ(view.zoomRect, (Rect{2750, 8250, 2000, 6000}));
    EXPECT_TRUE(isZoomed(view));
    zoomView(view, kMovie, kZoomInFactor, nullptr);
    EXPECT_EQ(view.zoomRect, (Rect{4125, 6875, 3000, 5000}));
    zoomView(view, kMovie, kZoomOutFactor, nullptr);
    EXPECT_EQ(view.zoomRect, (Rect{2750, 8250, 2000, 6000}));
    // Back to the whole movie: no zoom.
    zoomView(view, kMovie, kZoomOutFactor, nullptr);
    EXPECT_FALSE(isZoomed(view));
}

TEST(StageScale, ZoomAroundAPointStaysInsideTheMovie) {
    StageScale view;
    Point corner{500, 300};
    zoomView(view, kMovie, kZoomInFactor, &corner);
    // The view centred on 500,300 would start at −2250,−1700, so it is shifted right and down to
    // start at 0.
    EXPECT_EQ(view.zoomRect, (Rect{0, 5500, 0, 4000}));
    Point middle{7000, 4000};
    StageScale other;
    zoomView(other, kMovie, kZoomInFactor, &middle);
    EXPECT_EQ(other.zoomRect, (Rect{4250, 9750, 2000, 6000}));
    Point farRight{20000, 9000};
    StageScale edge;
    zoomView(edge, kMovie, kZoomInFactor, &farRight);
    // Centred on a point past the corner, the view is shifted back so it ends at the movie edge,
    // 11000 and 8000.
    EXPECT_EQ(edge.zoomRect, (Rect{5500, 11000, 4000, 8000}));
    // Zooming out from an edge view shifts back inside.
    zoomView(edge, kMovie, kZoomInFactor, nullptr);
    zoomView(edge, kMovie, kZoomOutFactor, nullptr);
    EXPECT_EQ(edge.zoomRect, (Rect{5500, 11000, 4000, 8000}));
    // No movie: nothing changes.
    StageScale empty;
    zoomView(empty, Rect{}, kZoomInFactor, nullptr);
    EXPECT_FALSE(isZoomed(empty));
}

TEST(StageScale, HundredPercentAndShowAll) {
    StageScale view;
    // The 0x10 bit sits above the mode bits; actualSizeView and showAllView keep it and change
    // only the mode.
    view.scaleMode = 0x10 | kScaleExactFit;
    zoomView(view, kMovie, kZoomInFactor, nullptr);
    actualSizeView(view, kMovie, 800, 600);
    EXPECT_FALSE(isZoomed(view));
    EXPECT_EQ(view.scaleMode, 0x10 | kScaleNoScale);
    showAllView(view);
    EXPECT_EQ(view.scaleMode, 0x10 | kScaleShowAll);
    // Show All leaves other modes alone.
    view.scaleMode = kScaleNoBorder;
    zoomView(view, kMovie, kZoomInFactor, nullptr);
    showAllView(view);
    EXPECT_FALSE(isZoomed(view));
    EXPECT_EQ(view.scaleMode, kScaleNoBorder);

    // With the 100%-view flag the view is the client size at 1:1 around the middle.
    StageScale flagged;
    flagged.scaleMode = kActualSizeViewFlag | kScaleShowAll;
    // A 200 × 100 client at 1:1 is 4000 × 2000 units, centred on 5500,4000: 3500..7500 and
    // 3000..5000. The mode is kept.
    actualSizeView(flagged, kMovie, 200, 100);
    EXPECT_EQ(flagged.zoomRect, (Rect{3500, 7500, 3000, 5000}));
    EXPECT_EQ(flagged.scaleMode, kActualSizeViewFlag | kScaleShowAll);
}

TEST(StageScale, AllowScaleReplacesTheAlignmentToo) {
    StageScale view;
    // allowScale replaces every bit, so the 0x50 bits are cleared, unlike actualSizeView and
    // showAllView.
    view.scaleMode = 0x50 | kScaleExactFit;
    allowScale(view, false);
    EXPECT_EQ(view.scaleMode, kScaleNoScale);
    allowScale(view, true);
    EXPECT_EQ(view.scaleMode, kScaleShowAll);
}

TEST(StageScale, NoScaleResizeIsReportedOncePerNewSize) {
    StageScale view;
    view.scaleMode = kScaleNoScale;
    // Arguments are the stage size and then the movie size. A no-scale stage reports true once per
    // new stage size.
    EXPECT_TRUE(noteStageSize(view, 550, 400, 550, 400));
    EXPECT_FALSE(noteStageSize(view, 550, 400, 550, 400));
    EXPECT_TRUE(noteStageSize(view, 600, 400, 550, 400));
    EXPECT_FALSE(noteStageSize(view, 600, 400, 550, 400));
    // The trailing true suppresses the report but still records 700 × 500, so the next call at
    // that size reports nothing either.
    EXPECT_FALSE(noteStageSize(view, 700, 500, 550, 400, true));
    EXPECT_FALSE(noteStageSize(view, 700, 500, 550, 400));
    // Other modes remember the movie's size and never report.
    view.scaleMode = kScaleShowAll;
    // Outside no-scale the movie size is recorded instead. Returning to no-scale at 900 × 900 is
    // therefore a new size and is reported.
    EXPECT_FALSE(noteStageSize(view, 900, 900, 550, 400));
    EXPECT_EQ(view.lastStageWidth, 550);
    view.scaleMode = kScaleNoScale;
    EXPECT_TRUE(noteStageSize(view, 900, 900, 550, 400));
}

}  // namespace
}  // namespace vexa
