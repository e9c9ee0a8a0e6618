// The stage transform for the scale modes and alignments, the rasterizer settings of
// each quality, and the quality names.
#include <gtest/gtest.h>

#include "composition/stage_fixture.h"
#include "movie/display_list.h"
#include "player/composition/stage_view.h"
#include "render/geometry.h"

namespace vexa::test {
namespace {

using composition::Quality;
using composition::StageView;

// The movie frame in twips, 20 per pixel: 550 by 400 pixels, with Rect fields in the order xmin,
// xmax, ymin, ymax. The wide client is 1100 by 400 pixels, twice as wide as the movie and just as
// high.
constexpr Rect kFrame{0, 550 * 20, 0, 400 * 20};
constexpr Rect kWideClient{0, 1100, 0, 400};

// Lays out a fresh view over an empty display list at high quality and returns only the stage
// matrix, so each call starts from nothing and sees no earlier layout.
Matrix laidOut(int32_t scaleMode, const Rect& client = kWideClient, const Rect& frame = kFrame) {
    DisplayList list;
    StageView view(list);
    composition::layoutStage(view, frame, client, composition::kQualityHigh, scaleMode);
    return view.stageMatrix;
}

TEST(StageLayout, ScaleModesOfA550By400MovieIn1100By400) {
    // showAll: 1.0 (0.2 sub-pixels per twip at 4 sub-pixels per pixel), centred with 275
    // pixels on each side.
    EXPECT_EQ(laidOut(composition::kScaleShowAll), (Matrix{13107, 0, 0, 13107, 275 * 4, 0}));
    // noBorder: 2.0, centred vertically, so 200 pixels stick out above and below.
    EXPECT_EQ(laidOut(composition::kScaleNoBorder), (Matrix{26214, 0, 0, 26214, 0, -200 * 4}));
    // exactFit: 2.0 across, 1.0 down.
    EXPECT_EQ(laidOut(composition::kScaleExactFit), (Matrix{26214, 0, 0, 13107, 0, 0}));
    // noScale: 1:1 whatever the window, centred.
    EXPECT_EQ(laidOut(composition::kScaleNoScale), (Matrix{13107, 0, 0, 13107, 275 * 4, 0}));
    // noScale keeps the 550 by 400 movie at 1:1 in a 275 by 200 window. Centring gives (275 - 550)
    // / 2 = -137.5 pixels, which is -550 sub-pixels; that is floored to -138 pixels, or -552.
    // Vertically, (200 - 400) / 2 = -100 pixels, or -400.
    EXPECT_EQ(laidOut(composition::kScaleNoScale, Rect{0, 275, 0, 200}), (Matrix{13107, 0, 0, 13107, -552, -400}));  // -550 rounded down to a pixel
}

TEST(StageLayout, AlignmentBitsPinTheFrameToASide) {
    using namespace composition;
    // showAll stays at scale 1.0, so left alignment gives an offset of 0 and right alignment gives
    // 1100 - 550 = 550 pixels. noBorder at 2.0 makes the movie 800 pixels high, so top alignment
    // gives 0 and bottom alignment gives 400 - 800 = -400 pixels.
    EXPECT_EQ(laidOut(kScaleShowAll | kAlignLeft).tx, 0);
    EXPECT_EQ(laidOut(kScaleShowAll | kAlignRight).tx, 550 * 4);
    EXPECT_EQ(laidOut(kScaleNoBorder | kAlignTop).ty, 0);
    EXPECT_EQ(laidOut(kScaleNoBorder | kAlignBottom).ty, -400 * 4);
    // The origin always falls on a whole pixel.
    Matrix odd = laidOut(kScaleShowAll, Rect{0, 1101, 0, 401});
    EXPECT_EQ(odd.tx % 4, 0);
    EXPECT_EQ(odd.ty % 4, 0);
}

TEST(StageLayout, WithoutAClientAreaTheMovieSizeIsUsed) {
    // An empty client, or one with zero width, falls back to the movie's own size, which gives
    // scale 1.0 and no offset.
    EXPECT_EQ(laidOut(composition::kScaleShowAll, Rect{}), (Matrix{13107, 0, 0, 13107, 0, 0}));
    EXPECT_EQ(laidOut(composition::kScaleShowAll, Rect{0, 0, 0, 50}), (Matrix{13107, 0, 0, 13107, 0, 0}));
}

// The blue rectangle fills the whole 550 by 400 frame. In the 1100-pixel stage it should cover
// columns 275 to 824 inclusive and all 400 rows. The probes check one pixel on each side of both
// vertical edges.
TEST(StageLayout, ShowAllDrawsTheMovieCentredBetweenMargins) {
    MovieBuilder movie(6);
    movie.frameSize(550, 400).backgroundColor(255, 255, 255);
    defineRect(movie, 1, Rect{0, 11000, 0, 8000}, packRGBA(0, 0, 200));
    place2(movie, {.depth = 1, .id = 1});
    movie.showFrame();
    Stage stage(movie.build(), 1100, 400);
    stage.tick();
    stage.draw();
    const uint32_t white = stagePixel(255, 255, 255), blue = stagePixel(0, 0, 200);
    EXPECT_EQ(stage.at(274, 200), white);
    EXPECT_EQ(stage.at(275, 0), blue);
    EXPECT_EQ(stage.at(824, 399), blue);
    EXPECT_EQ(stage.at(825, 200), white);
}

TEST(StageLayout, UnchangedLayoutRedrawsNothing) {
    DisplayList list;
    StageView view(list);
    // layoutStage returns true and marks the screen dirty when the layout changes. The same
    // arguments a second time return false and add no dirty rectangle. A change of quality alone,
    // from 2 to 1, dirties the whole screen as one rectangle.
    EXPECT_TRUE(composition::layoutStage(view, kFrame, kWideClient, 2, 0));
    composition::clearDirty(view.dirty);
    EXPECT_FALSE(composition::layoutStage(view, kFrame, kWideClient, 2, 0));
    EXPECT_EQ(view.dirty.count, 0);
    EXPECT_TRUE(composition::layoutStage(view, kFrame, kWideClient, 1, 0));
    EXPECT_EQ(view.dirty.count, 1);
    EXPECT_EQ(view.dirty.rects[0], view.screenRect);
    // Without a target the screen is 2000 pixels each way.
    EXPECT_EQ(view.screenRect, (Rect{0, 4000, 0, 4000}));
}

// The rasterizer settings of a quality for a movie of a number of frames.
struct QualityCase {
    const char* name;
    int frames;
    int32_t samplingFactor;
    int32_t ditherMode;
    bool smoothBitmaps;
};

// Quality 1 gives a sampling factor of 2 (MEDIUM below), so 4000 here is 2000 pixels. Bitmap
// smoothing stays on for MEDIUM and HIGH only in one-frame movies, while BEST keeps it at two
// frames. LOW alone uses ordered dithering and no supersampling.
TEST(StageLayout, QualityDecidesSamplingDitheringAndBitmapSmoothing) {
    const QualityCase cases[] = {
        {"LOW", 1, 1, kDitherOrdered, false},    {"MEDIUM", 1, 2, kDitherDiffusion, true},
        {"MEDIUM", 2, 2, kDitherDiffusion, false}, {"HIGH", 1, 4, kDitherDiffusion, true},
        {"HIGH", 2, 4, kDitherDiffusion, false},   {"BEST", 2, 4, kDitherDiffusion, true},
        {"autohigh", 3, 4, kDitherDiffusion, false},
    };
    for (const QualityCase& c : cases) {
        MovieBuilder movie(6);
        // The frames are empty; only their count matters to the settings.
        for (int i = 0; i < c.frames; ++i) movie.showFrame();
        Stage stage(movie.build(), 20, 20);
        Quality quality;
        ASSERT_TRUE(composition::parseQualityName(c.name, quality)) << c.name;
        composition::setQuality(*stage.view, quality);
        EXPECT_EQ(stage.view->samplingFactor, c.samplingFactor) << c.name << " " << c.frames;
        EXPECT_EQ(stage.view->rasterizer.ditherMode, c.ditherMode) << c.name << " " << c.frames;
        EXPECT_EQ(stage.view->rasterizer.smoothBitmaps, c.smoothBitmaps) << c.name << " " << c.frames;
    }
}

TEST(QualityNames, NamesCodesAndReadBack) {
    struct Name {
        const char* text;
        int32_t code;
        const char* readBack;
    };
    // Names match in any case. The AUTO forms have code 8 plus the plain level and read back
    // without the prefix. BEST has code 0x12.
    const Name names[] = {{"LOW", 0, "LOW"},           {"medium", 1, "MEDIUM"},     {"High", 2, "HIGH"},
                          {"AUTOLOW", 8, "LOW"},       {"AutoMedium", 9, "MEDIUM"}, {"AUTOHIGH", 10, "HIGH"},
                          {"best", 0x12, "BEST"}};
    for (const Name& n : names) {
        Quality quality;
        ASSERT_TRUE(composition::parseQualityName(n.text, quality)) << n.text;
        EXPECT_EQ(composition::qualityCode(quality), n.code) << n.text;
        EXPECT_STREQ(composition::qualityName(quality), n.readBack) << n.text;
    }
    // An empty name, an unknown name, a longer name or a trailing space is rejected. The test
    // presets level 1 and checks it is still 1, so a failed parse leaves the Quality unchanged.
    for (const char* bad : {"", "ULTRA", "HIGHER", "LOW "}) {
        Quality quality;
        quality.level = 1;
        EXPECT_FALSE(composition::parseQualityName(bad, quality)) << bad;
        EXPECT_EQ(quality.level, 1);
    }
}

}  // namespace
}  // namespace vexa::test
