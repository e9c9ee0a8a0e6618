// What scripts draw into clips, on the stage: fills, outlines, curves and gradients at
// their pixels, drawings under the clip's children, clear, huge coordinates, and masks
// set by script.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "composition/stage_fixture.h"
#include "support/action_blocks.h"

namespace vexa::test {
namespace {

constexpr uint32_t kWhite = stagePixel(255, 255, 255);
constexpr uint32_t kRed = stagePixel(255, 0, 0);
constexpr uint32_t kBlue = stagePixel(0, 0, 255);

// A 100 x 100 pixel movie with "blue" exported (a clip of a 50 x 50 blue square at its
// origin) whose frames run the scripts.
std::vector<uint8_t> drawingMovie(const std::vector<std::string>& frames) {
    MovieBuilder movie(6);
    movie.frameSize(100, 100).backgroundColor(255, 255, 255);
    defineRect(movie, 1, Rect{0, 1000, 0, 1000}, packRGBA(0, 0, 255));
    TagList blue;
    place2(blue, {.depth = 1, .id = 1});
    blue.showFrame();
    movie.sprite(2, blue);
    exportAssets(movie, {{2, "blue"}});
    for (const std::string& script : frames) {
        doAction(movie, script);
        movie.showFrame();
    }
    return movie.build();
}

std::string empty(const std::string& name, int depth) {
    return run(call("_root", "createEmptyMovieClip", {str(name), num(depth)}));
}

// A closed rectangle path drawn into the clip.
std::string rectangle(const std::string& clip, double x0, double y0, double x1, double y1) {
    return run(call(clip, "moveTo", {num(x0), num(y0)})) + run(call(clip, "lineTo", {num(x1), num(y0)})) +
           run(call(clip, "lineTo", {num(x1), num(y1)})) + run(call(clip, "lineTo", {num(x0), num(y1)})) +
           run(call(clip, "lineTo", {num(x0), num(y0)}));
}

int32_t countOf(const Stage& stage, uint32_t pixel) {
    int32_t n = 0;
    for (uint32_t p : stage.pixels()) n += p == pixel;
    return n;
}

// One frame drawn at HIGH quality.
struct Drawn : Stage {
    explicit Drawn(const std::vector<std::string>& frames) : Stage(drawingMovie(frames)) {
        tick();
        draw();
    }
};

TEST(Drawing, ASolidFillCoversItsPixelsExactly) {
    Drawn stage({empty("d", 1) + run(call("d", "beginFill", {num(0xFF0000)})) + rectangle("d", 10, 10, 60, 60) +
                 run(call("d", "endFill"))});
    EXPECT_EQ(stage.at(10, 10), kRed);
    EXPECT_EQ(stage.at(59, 59), kRed);
    EXPECT_EQ(stage.at(60, 35), kWhite);
    EXPECT_EQ(stage.at(9, 35), kWhite);
    EXPECT_EQ(countOf(stage, kRed), 50 * 50);
}

TEST(Drawing, AlphaColorAndDefaults) {
    // Half alpha: 127 of 255, premultiplied (128 * c >> 8) and blended over white. A fill
    // without arguments is opaque white; a fill left open is drawn closed.
    Drawn stage({empty("d", 1) + run(call("d", "beginFill", {num(0x0000FF), num(50)})) + rectangle("d", 0, 0, 40, 40) +
                 run(call("d", "beginFill")) + rectangle("d", 20, 20, 30, 30) +
                 run(call("d", "beginFill", {num(0x00FF00)})) + run(call("d", "moveTo", {num(50), num(50)})) +
                 run(call("d", "lineTo", {num(90), num(50)})) + run(call("d", "lineTo", {num(90), num(90)})) +
                 run(call("d", "lineTo", {num(50), num(90)}))});
    EXPECT_EQ(stage.at(5, 5), stagePixel(128, 128, 255));
    EXPECT_EQ(stage.at(25, 25), kWhite);
    EXPECT_EQ(stage.at(85, 80), stagePixel(0, 255, 0));
    EXPECT_EQ(stage.at(45, 80), kWhite);
}

TEST(Drawing, OutlinesAndCurves) {
    // A 2 pixel line along y = 50 covers rows 49 and 50; a disc of eight curves around
    // (50, 20) with radius 10.
    std::string disc = run(call("d", "beginFill", {num(0xFF0000)})) + run(call("d", "moveTo", {num(60), num(20)}));
    const double c = 10 / 0.9238795325112867;  // control points on the circle of the tangents
    for (int k = 1; k <= 8; ++k) {
        const double half = (k - 0.5) * 0.7853981633974483, whole = k * 0.7853981633974483;
        disc += run(call("d", "curveTo", {num(50 + c * std::cos(half)), num(20 + c * std::sin(half)),
                                          num(50 + 10 * std::cos(whole)), num(20 + 10 * std::sin(whole))}));
    }
    Drawn stage({empty("d", 1) + run(call("d", "lineStyle", {num(2), num(0x00FF00)})) +
                 run(call("d", "moveTo", {num(10), num(50)})) + run(call("d", "lineTo", {num(90), num(50)})) +
                 run(call("d", "lineStyle")) + disc + run(call("d", "endFill"))});
    EXPECT_EQ(stage.at(50, 49), stagePixel(0, 255, 0));
    EXPECT_EQ(stage.at(50, 50), stagePixel(0, 255, 0));
    EXPECT_EQ(stage.at(50, 48), kWhite);
    EXPECT_EQ(stage.at(50, 51), kWhite);
    EXPECT_EQ(stage.at(50, 20), kRed);
    EXPECT_EQ(stage.at(55, 15), kRed);
    EXPECT_EQ(stage.at(41, 11), kWhite);
    EXPECT_EQ(stage.at(59, 29), kWhite);
}

TEST(Drawing, GradientsInBothMatrixForms) {
    const std::string colors = "push 255, 16711680, 2 initArray\n";
    const std::string alphas = "push 100, 100, 2 initArray\n";
    const std::string ratios = "push 255, 0, 2 initArray\n";
    const std::string box = "push \"matrixType\", \"box\", \"x\", 0, \"y\", 0, \"w\", 100, \"h\", 100, \"r\", 0, 6 initObject\n";
    // The same square in elements; and the box turned a quarter: red at the top, blue at
    // the bottom.
    const std::string elements = "push \"a\", 100, \"b\", 0, \"d\", 0, \"e\", 100, \"g\", 50, \"h\", 50, 6 initObject\n";
    const std::string turned =
        "push \"matrixType\", \"box\", \"x\", 0, \"y\", 0, \"w\", 100, \"h\", 100, \"r\", 1.5707963267948966, 6 initObject\n";
    auto fill = [&](const std::string& matrix, double top, double bottom) {
        return run(call("d", "beginGradientFill", {str("linear"), colors, alphas, ratios, matrix})) +
               rectangle("d", 0, top, 100, bottom);
    };
    Drawn stage({empty("d", 1) + fill(box, 0, 30) + fill(elements, 30, 60) + fill(turned, 60, 100) +
                 run(call("d", "endFill"))});
    // Colors interpolate across the ramp: within a few units of the exact mix.
    auto near = [](uint32_t pixel, int r, int g, int b) {
        auto channel = [pixel](int shift) { return static_cast<int>((pixel >> shift) & 0xFF); };
        return std::abs(channel(16) - r) <= 6 && std::abs(channel(8) - g) <= 6 && std::abs(channel(0) - b) <= 6;
    };
    EXPECT_TRUE(near(stage.at(0, 20), 255, 0, 0));
    EXPECT_TRUE(near(stage.at(50, 20), 128, 0, 128));
    EXPECT_TRUE(near(stage.at(99, 20), 0, 0, 255));
    for (int32_t x : {0, 25, 50, 75, 99}) EXPECT_EQ(stage.at(x, 45), stage.at(x, 20)) << x;
    EXPECT_TRUE(near(stage.at(50, 70), 77, 0, 178));
    EXPECT_TRUE(near(stage.at(50, 99), 0, 0, 255));
}

TEST(Drawing, ADrawingLiesUnderTheClipsChildrenAndClearTakesItAway) {
    Stage stage(drawingMovie({empty("d", 1) + run(call("d", "beginFill", {num(0xFF0000)})) +
                                  rectangle("d", 0, 0, 100, 100) + run(call("d", "attachMovie", {str("blue"), str("b"), num(1)})),
                              run(call("d", "clear"))}));
    stage.tick();
    stage.draw();
    EXPECT_EQ(stage.at(25, 25), kBlue);
    EXPECT_EQ(stage.at(75, 75), kRed);
    stage.tick();
    Rect changed = stage.draw();
    EXPECT_EQ(stage.at(25, 25), kBlue);
    EXPECT_EQ(stage.at(75, 75), kWhite);
    EXPECT_FALSE(changed.isEmpty());
}

TEST(Drawing, HugeCoordinatesAreHeldAndDrawn) {
    // A fill far larger than the stage on every side, and a wide outline's curve far
    // beyond it: the stage is all fill.
    Drawn stage({empty("d", 1) + run(call("d", "beginFill", {num(0xFF0000)})) + rectangle("d", -1e12, -1e12, 1e12, 1e12) +
                 run(call("d", "endFill")) + run(call("d", "lineStyle", {num(300), num(0)})) +
                 run(call("d", "moveTo", {num(1e9), num(1e9)})) +
                 run(call("d", "curveTo", {num(-1e9), num(2e9), num(-1e9), num(-1e9)}))});
    EXPECT_EQ(countOf(stage, kRed), 100 * 100);
}

TEST(Drawing, AScriptMaskShowsTheClipOnlyThroughIt) {
    Stage stage(drawingMovie({run(call("_root", "attachMovie", {str("blue"), str("b"), num(1)})) + empty("m", 2) +
                                  run(call("m", "beginFill", {num(0)})) + rectangle("m", 20, 20, 30, 30) +
                                  run(call("b", "setMask", {var("m")})),
                              run(call("b", "setMask", {"push null\n"}))}));
    stage.tick();
    stage.draw();
    // Only the mask's 10 x 10 pixels of the blue square show; the mask itself does not.
    EXPECT_EQ(countOf(stage, kBlue), 10 * 10);
    EXPECT_EQ(stage.at(25, 25), kBlue);
    EXPECT_EQ(stage.at(5, 5), kWhite);
    EXPECT_EQ(countOf(stage, stagePixel(0, 0, 0)), 0);
    // Without the link both draw again: the black mask over the blue square.
    stage.tick();
    stage.draw();
    EXPECT_EQ(countOf(stage, kBlue), 50 * 50 - 10 * 10);
    EXPECT_EQ(countOf(stage, stagePixel(0, 0, 0)), 10 * 10);
}

}  // namespace
}  // namespace vexa::test

