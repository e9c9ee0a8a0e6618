#include "desktop/movie_stage_adapter.h"

#include <gtest/gtest.h>

#include "player/player.h"
#include "platform/offscreen_buffer.h"
#include "resources/cursors.h"
#include "support/action_blocks.h"
#include "support/movie_builder.h"
#include "support/temp_dir.h"
#include "support/timeline_tags.h"

namespace vexa {
namespace {

using test::defineShape;
using test::MovieBuilder;
using test::place2;
using test::TempDir;
using test::translate;
using test::writeFile;

constexpr uint32_t kBackground = 0x0A78E6;
constexpr uint32_t kRed = 0xC80000;  // the test shape's fill
constexpr uint32_t kWhite = 0xFFFFFF;

// A 100 x 80 stage; a 20-pixel red square at the top left, moved 50 pixels right in
// frame 1, then one more frame without changes.
std::vector<uint8_t> movingSquare() {
    MovieBuilder movie(6);
    movie.frameSize(100, 80).frameRate(12 << 8);
    movie.backgroundColor(10, 120, 230);
    defineShape(movie, 1, Rect{0, 400, 0, 400});
    place2(movie, {.depth = 1, .id = 1});
    movie.showFrame();
    place2(movie, {.depth = 1, .matrix = translate(1000, 0), .move = true});
    movie.showFrame();
    movie.showFrame();
    return movie.build();
}

uint32_t pixel(const OffscreenBuffer& buffer, int32_t x, int32_t y) {
    const uint8_t* p = buffer.bits + y * buffer.rowBytes + x * 4;
    return (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

StageLayout layoutOf(int32_t width, int32_t height, int32_t scaleMode = kScaleShowAll) {
    StageLayout layout;
    layout.clientWidth = width;
    layout.clientHeight = height;
    layout.scaleMode = scaleMode;
    return layout;
}

class MovieStageAdapterTest : public testing::Test {
protected:
    std::string write(const std::vector<uint8_t>& bytes) {
        std::string path = dir.file("movie.vxb");
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }
    TempDir dir;
    Player player;
    MovieStageAdapter adapter{player};
};

TEST_F(MovieStageAdapterTest, DrawsTheFramesAndOnlyWhatChangedThenAWhiteStageAfterUnload) {
    ASSERT_TRUE(adapter.openMovieLocation(write(movingSquare())));
    EXPECT_EQ(adapter.movieFacts().frameIntervalMs, 83);
    adapter.setLayout(layoutOf(100, 80));
    OffscreenBuffer buffer;
    ASSERT_TRUE(buffer.create(100, 80));

    // Frame 0 is there as soon as the file is read.
    EXPECT_EQ(adapter.drawDirty(buffer), (Rect{0, 100, 0, 80}));
    EXPECT_EQ(pixel(buffer, 10, 10), kRed);
    EXPECT_EQ(pixel(buffer, 60, 10), kBackground);
    EXPECT_EQ(adapter.drawDirty(buffer), Rect{});

    // One tick, one frame: the square's old and new places are drawn, not the stage.
    EXPECT_EQ(adapter.tick(), 1);
    EXPECT_EQ(adapter.playerFacts().currentFrame, 1);
    Rect changed = adapter.drawDirty(buffer);
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_LE(changed.ymax, 30);
    EXPECT_EQ(pixel(buffer, 10, 10), kBackground);
    EXPECT_EQ(pixel(buffer, 60, 10), kRed);
    adapter.tick();
    EXPECT_EQ(adapter.drawDirty(buffer), Rect{});

    // A new buffer (the window was resized) is drawn whole.
    OffscreenBuffer larger;
    ASSERT_TRUE(larger.create(200, 160));
    adapter.setLayout(layoutOf(200, 160));
    EXPECT_EQ(adapter.drawDirty(larger), (Rect{0, 200, 0, 160}));
    EXPECT_EQ(pixel(larger, 120, 20), kRed);

    adapter.unloadMovie();
    EXPECT_FALSE(adapter.playerFacts().loaded);
    EXPECT_EQ(adapter.movieFacts().frameIntervalMs, 0);
    EXPECT_EQ(adapter.drawDirty(larger), (Rect{0, 200, 0, 160}));
    EXPECT_EQ(pixel(larger, 120, 20), kWhite);
    EXPECT_EQ(adapter.tick(), 0);

    // The same player plays the next movie from its first frame.
    ASSERT_TRUE(adapter.openMovieLocation(write(movingSquare())));
    EXPECT_EQ(adapter.playerFacts().currentFrame, 0);
    adapter.drawDirty(larger);
    EXPECT_EQ(pixel(larger, 20, 20), kRed);
}

TEST_F(MovieStageAdapterTest, RootTimelineCommands) {
    ASSERT_TRUE(adapter.openMovieLocation(write(movingSquare())));
    adapter.stepForward();
    EXPECT_EQ(adapter.playerFacts().currentFrame, 1);
    adapter.stepBack();
    EXPECT_EQ(adapter.playerFacts().currentFrame, 0);
    // Stepping stops the timeline; Play starts it and stops it again.
    EXPECT_FALSE(adapter.playerFacts().playing);
    adapter.tick();
    EXPECT_EQ(adapter.playerFacts().currentFrame, 0);
    adapter.togglePlay();
    EXPECT_TRUE(adapter.playerFacts().playing);
    adapter.tick();
    adapter.tick();
    EXPECT_EQ(adapter.playerFacts().currentFrame, 2);
    adapter.togglePlay();
    adapter.tick();
    EXPECT_EQ(adapter.playerFacts().currentFrame, 2);
    adapter.rewind();
    EXPECT_EQ(adapter.playerFacts().currentFrame, 0);
    bool loops = adapter.playerFacts().loops;
    adapter.toggleLoop();
    EXPECT_NE(adapter.playerFacts().loops, loops);
}

// The step and rewind commands run the actions of the frame they go to at once.
TEST(MovieStageAdapterScripts, StepAndRewindRunTheFramesActions) {
    struct TracingPlayer : Player {
        std::string out;
        void traceOutput(std::string_view text) override { (out += text) += '\n'; }
    } player;
    MovieStageAdapter adapter{player};
    MovieBuilder movie(6);
    movie.frameSize(100, 80).frameRate(12 << 8);
    for (const char* frame : {"one", "two", "three"}) {
        test::doAction(movie, std::string("push \"") + frame + "\" trace stop");
        movie.showFrame();
    }
    TempDir dir;
    std::string path = dir.file("movie.vxb");
    ASSERT_TRUE(writeFile(path, movie.build()));
    ASSERT_TRUE(adapter.openMovieLocation(path));
    EXPECT_EQ(player.out, "one\n");
    adapter.stepForward();
    adapter.stepForward();
    adapter.stepBack();
    adapter.rewind();
    EXPECT_EQ(player.out, "one\ntwo\nthree\ntwo\none\n");
}

// Mouse.hide asks for no pointer over the stage, Mouse.show brings the last kind back.
TEST(MovieStageAdapterScripts, MouseHideAndShowChooseTheCursor) {
    Player player;
    MovieStageAdapter adapter{player};
    MovieBuilder movie(6);
    movie.frameSize(100, 80).frameRate(12 << 8);
    test::doAction(movie, test::run(test::call("Mouse", "hide")));
    movie.showFrame();
    test::doAction(movie, test::run(test::call("Mouse", "show")) + "stop");
    movie.showFrame();
    TempDir dir;
    std::string path = dir.file("movie.vxb");
    ASSERT_TRUE(writeFile(path, movie.build()));
    ASSERT_TRUE(adapter.openMovieLocation(path));
    EXPECT_EQ(adapter.cursorKind(), kMouseCursorHidden);
    EXPECT_STREQ(cursorName(adapter.cursorKind()), "none");
    adapter.tick();
    EXPECT_EQ(adapter.cursorKind(), kMouseCursorArrow);
    EXPECT_STREQ(cursorName(adapter.cursorKind()), "default");
}

TEST_F(MovieStageAdapterTest, UnreadableLocationsLeaveAnEmptyStage) {
    EXPECT_FALSE(adapter.openMovieLocation(dir.file("missing.vxb")));
    EXPECT_FALSE(adapter.openMovieLocation("rtmp://example.test/movie"));
    EXPECT_FALSE(adapter.openMovieLocation(write({'X', 'Y', 'Z', 6, 8, 0, 0, 0})));
    EXPECT_FALSE(adapter.playerFacts().loaded);
    EXPECT_EQ(adapter.tick(), 0);
}

// Client points map back through the stage transform of the layout (a 550 x 400 movie in
// a 1100 x 400 client). The 16.16 scale of 1/20 pixel per twip rounds, so points are
// compared to a twip.
TEST_F(MovieStageAdapterTest, ClientPointsFollowScaleModeAlignmentAndZoom) {
    MovieBuilder movie(6);
    movie.frameSize(550, 400).frameRate(12 << 8);
    movie.showFrame();
    ASSERT_TRUE(adapter.openMovieLocation(write(movie.build())));
    auto expectPoint = [&](Point client, Point twips) {
        Point got = adapter.clientToMovie(client);
        EXPECT_NEAR(got.x, twips.x, 1) << client.x << "," << client.y;
        EXPECT_NEAR(got.y, twips.y, 1) << client.x << "," << client.y;
    };
    // showAll: centred with 275 pixels on each side.
    adapter.setLayout(layoutOf(1100, 400));
    expectPoint(Point{275, 0}, Point{0, 0});
    expectPoint(Point{825, 400}, Point{11000, 8000});
    // exactFit stretches x only.
    adapter.setLayout(layoutOf(1100, 400, kScaleExactFit));
    expectPoint(Point{1100, 200}, Point{11000, 4000});
    // noScale aligned right and top: movie pixels end at the client's right side.
    adapter.setLayout(layoutOf(1100, 400, kScaleNoScale | composition::kAlignRight | composition::kAlignTop));
    expectPoint(Point{550, 10}, Point{0, 200});
    // A zoomed view fills the client.
    StageLayout zoomed = layoutOf(1100, 400, kScaleExactFit);
    zoomed.zoomRect = Rect{0, 5500, 0, 4000};
    adapter.setLayout(zoomed);
    expectPoint(Point{1100, 400}, Point{5500, 4000});
}

}  // namespace
}  // namespace vexa
