// Drawing only the dirty rectangles gives exactly the pixels of a full redraw: each
// scene is played twice side by side, one stage composing what changed each tick, the
// other composing everything, and the two pictures are compared after every tick.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "composition/stage_fixture.h"
#include "render/geometry.h"
#include "support/action_blocks.h"

namespace vexa::test {
namespace {

// Translation to (x, y) in twips with a and d both set to scale; b and c stay as translate left
// them, so every placement in these scenes is unrotated unless built by rotated.
Matrix at(int32_t x, int32_t y, Fixed scale = kFixedOne) {
    Matrix m = translate(x, y);
    m.a = m.d = scale;
    return m;
}

// The rotation comes from the angle in degrees times kDegree, and then the translation is written
// over it. The instance therefore turns about its own origin and is placed at (x, y).
Matrix rotated(int32_t x, int32_t y, int32_t degrees) {
    Matrix m = matrixRotation(degrees * kDegree);
    m.tx = x;
    m.ty = y;
    return m;
}

// Only the multiply part is flagged. aMul of 128 scales the instance's alpha, and the other fields
// keep their default-constructed values.
ColorTransform halfAlpha() {
    ColorTransform cx;
    cx.flags = kCxformHasMultiply;
    cx.aMul = 128;
    return cx;
}

// Outlines reach past the fill edges. A dirty rectangle taken from fill bounds alone would leave
// stroke pixels stale, so every outlined shape here tests that the stroke width is counted.
const LineStyle kOutline{60, packRGBA(20, 20, 60)};

// Outlined and transparent shapes moving, turning, fading, removed and placed again.
std::vector<uint8_t> movingShapes() {
    // Frame one places three shapes. The loop then builds frames two to eight, changing them one
    // frame at a time.
    MovieBuilder movie(6);
    movie.frameSize(160, 120).backgroundColor(250, 245, 230);
    defineRect(movie, 1, Rect{0, 600, 0, 400}, packRGBA(240, 120, 0), kOutline);
    defineDisc(movie, 2, 500, packRGBA(30, 90, 220), kOutline);
    // The rectangle is centred on its origin and has alpha 140. It spins about its placement point
    // and blends over what lies beneath, so a partial redraw must recompose the layers under it
    // too.
    defineRect(movie, 3, Rect{-300, 300, -300, 300}, packRGBA(0, 160, 60, 140));
    place2(movie, {.depth = 1, .id = 2, .matrix = at(1600, 1200)});
    place2(movie, {.depth = 2, .id = 1, .matrix = at(200, 200)});
    place2(movie, {.depth = 3, .id = 3, .matrix = at(2400, 600)});
    movie.showFrame();
    for (int f = 1; f < 8; ++f) {
        // The rectangle moves 310 by 90 twips per frame. At f = 7 it sits at (2370, 830) twips and
        // still ends inside the 160-pixel width.
        place2(movie, {.depth = 2, .matrix = at(200 + f * 310, 200 + f * 90), .move = true});
        place2(movie, {.depth = 3, .matrix = rotated(2400 - f * 170, 600 + f * 150, f * 17), .move = true});
        if (f == 3) place2(movie, {.depth = 1, .colorTransform = halfAlpha(), .move = true});
        if (f == 4) remove2(movie, 1);
        // Depth 1 was emptied at f = 4 and gets a new disc at a scale of 0x8000 somewhere else.
        // Both the old area and the new one must be redrawn.
        if (f == 6) place2(movie, {.depth = 1, .id = 2, .matrix = at(800, 1800, 0x8000)});
        movie.showFrame();
    }
    return movie.build();
}

// A clip animating its own child, moved and scaled by the main timeline, with a clip
// nested in it.
std::vector<uint8_t> movingClips() {
    // The inner clip moves its disc 300 twips down on its second frame. The dirty region then
    // changes from inside a nested timeline, not from the main one.
    TagList inner;
    place2(inner, {.depth = 1, .id = 1, .matrix = at(0, 0)});
    inner.showFrame();
    place2(inner, {.depth = 1, .matrix = at(0, 300), .move = true});
    inner.showFrame();
    TagList outer;
    // The outer clip holds a rectangle that turns 30 degrees more on each later frame, and the
    // inner clip at depth 2.
    place2(outer, {.depth = 1, .id = 2, .matrix = at(0, 0)});
    place2(outer, {.depth = 2, .id = 4, .matrix = at(700, 100)});
    outer.showFrame();
    for (int f = 1; f < 3; ++f) {
        place2(outer, {.depth = 1, .matrix = rotated(f * 100, 0, f * 30), .move = true});
        outer.showFrame();
    }
    MovieBuilder movie(6);
    movie.frameSize(160, 120).backgroundColor(255, 255, 255);
    defineDisc(movie, 1, 200, packRGBA(200, 0, 120), kOutline);
    defineRect(movie, 2, Rect{0, 500, 0, 500}, packRGBA(90, 200, 90), kOutline);
    movie.sprite(4, inner);
    movie.sprite(5, outer);
    // There are two instances of the same outer clip. Their frames advance on their own, so one
    // definition changes in two places.
    place2(movie, {.depth = 1, .id = 5, .matrix = at(300, 300)});
    place2(movie, {.depth = 2, .id = 5, .matrix = at(1800, 1200, 0x8000)});
    movie.showFrame();
    for (int f = 1; f < 6; ++f) {
        // The scale grows by 0x1800 each frame while the clip moves. Its bounds grow faster than
        // the move alone would account for.
        place2(movie, {.depth = 1, .matrix = at(300 + f * 280, 300 + f * 60, kFixedOne + f * 0x1800), .move = true});
        if (f == 4) remove2(movie, 2);
        movie.showFrame();
    }
    return movie.build();
}

// A disc masking the instances at depths 3 to 5 while it moves; depth 6 is outside the
// layer. A clip mask with two children clips depth 11. The disc mask goes away and comes
// back later. The clip mask loses a child and gets it back.
std::vector<uint8_t> movingMasks() {
    TagList maskClip;
    // The mask clip has two scaled discs. The second one moves down, and the first is removed on
    // the clip's third frame.
    place2(maskClip, {.depth = 1, .id = 1, .matrix = at(0, 0, 0x6000)});
    place2(maskClip, {.depth = 2, .id = 1, .matrix = at(700, 300, 0x6000)});
    maskClip.showFrame();
    place2(maskClip, {.depth = 2, .matrix = at(700, 600, 0x6000), .move = true});
    maskClip.showFrame();
    remove2(maskClip, 1);
    maskClip.showFrame();
    MovieBuilder movie(6);
    movie.frameSize(160, 120).backgroundColor(255, 255, 255);
    defineDisc(movie, 1, 900, packRGBA(255, 0, 0), kOutline);
    defineRect(movie, 2, Rect{0, 1600, 0, 1000}, packRGBA(0, 120, 255), kOutline);
    defineRect(movie, 3, Rect{0, 1000, 0, 1600}, packRGBA(255, 200, 0, 160));
    defineGradientRect(movie, 4, Rect{0, 3200, 0, 600}, packRGBA(0, 0, 0), packRGBA(0, 255, 255));
    movie.sprite(7, maskClip);
    // At f = 6 the disc placed again has clipDepth 4, not 5. The gradient at depth 5 stops being
    // masked without moving, and only its mask relation changes.
    place2(movie, {.depth = 2, .id = 1, .matrix = at(1000, 1000), .clipDepth = 5});
    place2(movie, {.depth = 3, .id = 2, .matrix = at(400, 400)});
    place2(movie, {.depth = 4, .id = 3, .matrix = at(1200, 200)});
    place2(movie, {.depth = 5, .id = 4, .matrix = at(0, 1400)});
    place2(movie, {.depth = 6, .id = 3, .matrix = at(2200, 300)});
    place2(movie, {.depth = 10, .id = 7, .matrix = at(300, 1200), .clipDepth = 11});
    place2(movie, {.depth = 11, .id = 2, .matrix = at(0, 1300)});
    movie.showFrame();
    for (int f = 1; f < 8; ++f) {
        // The move is skipped at f = 4, where the disc is removed, and at f = 5, where depth 2 is
        // empty.
        if (f != 4 && f != 5) place2(movie, {.depth = 2, .matrix = at(1000 + f * 250, 1000 + f * 40), .move = true});
        place2(movie, {.depth = 4, .matrix = at(1200 - f * 100, 200 + f * 80), .move = true});
        if (f == 4) remove2(movie, 2);
        if (f == 6) place2(movie, {.depth = 2, .id = 1, .matrix = at(900, 900, 0xC000), .clipDepth = 4});
        movie.showFrame();
    }
    return movie.build();
}

// A morph running through its ratios beside a moving gradient.
std::vector<uint8_t> morphAndGradient() {
    MovieBuilder movie(6);
    movie.frameSize(160, 120).backgroundColor(230, 230, 255);
    defineMorph(movie, 1);
    defineGradientRect(movie, 2, Rect{0, 1600, 0, 800}, packRGBA(255, 0, 0), packRGBA(0, 0, 255));
    place2(movie, {.depth = 1, .id = 1, .matrix = at(200, 200), .ratio = 0});
    place2(movie, {.depth = 2, .id = 2, .matrix = at(1400, 1400)});
    movie.showFrame();
    for (int f = 1; f < 6; ++f) {
        // 13107 per frame brings the ratio to 65535 at f = 5, the end of the 16-bit range. The
        // morph therefore goes from its start shape to its end shape.
        place2(movie, {.depth = 1, .ratio = static_cast<uint16_t>(f * 13107), .move = true});
        place2(movie, {.depth = 2, .matrix = rotated(1400 - f * 120, 1400 - f * 100, f * 9), .move = true});
        movie.showFrame();
    }
    return movie.build();
}

// Scripts drawing into a clip while it moves, a clip shown through a mask set by script
// while both move, the link undone, the clip removed and attached again.
std::vector<uint8_t> drawingAndScriptMasks() {
    // Unlike a bare path, each box ends with endFill. A later curveTo or lineTo on the same clip
    // starts a new outline rather than extending the fill.
    auto box = [](const std::string& clip, int x0, int y0, int x1, int y1) {
        return run(call(clip, "moveTo", {num(x0), num(y0)})) + run(call(clip, "lineTo", {num(x1), num(y0)})) +
               run(call(clip, "lineTo", {num(x1), num(y1)})) + run(call(clip, "lineTo", {num(x0), num(y1)})) +
               run(call(clip, "endFill"));
    };
    // Attaching again after removal gives a new instance named s. It must land at the same 40, 30
    // pixel offset each time.
    const std::string attach = run(call("_root", "attachMovie", {str("shapes"), str("s"), num(2)})) +
                               let("s._x", num(40)) + let("s._y", num(30));
    // There is one script per frame. The first builds d, s and the mask m. The next ones move
    // them, clear and redraw d, undo the mask so m shows, remove s, and attach it again masked by
    // the drawing in d.
    const std::string frames[] = {
        run(call("_root", "createEmptyMovieClip", {str("d"), num(1)})) +
            run(call("d", "lineStyle", {num(3), num(0x204080)})) + run(call("d", "beginFill", {num(0xFF8000)})) +
            box("d", 10, 10, 60, 40) + attach + run(call("_root", "createEmptyMovieClip", {str("m"), num(3)})) +
            run(call("m", "beginFill", {num(0)})) + box("m", 30, 20, 90, 70) + run(call("s", "setMask", {var("m")})),
        let("d._x", num(17)) + run(call("d", "curveTo", {num(80), num(100), num(20), num(90)})) + let("m._x", num(-12)),
        let("s._y", num(48)) + run(call("d", "clear")) + run(call("d", "beginFill", {num(0x00A040), num(60)})) +
            box("d", 0, 50, 70, 110),
        run(call("s", "setMask", {"push null\n"})) + let("m._y", num(25)),
        run(call("s", "removeMovieClip")) + run(call("d", "lineStyle", {num(1), num(0)})) +
            run(call("d", "lineTo", {num(150), num(5)})),
        attach + run(call("s", "setMask", {var("d")})),
        let("d._x", num(-5)) + let("s._x", num(70)),
    };
    MovieBuilder movie(6);
    movie.frameSize(160, 120).backgroundColor(255, 255, 255);
    defineRect(movie, 1, Rect{0, 1200, 0, 900}, packRGBA(0, 120, 255), kOutline);
    defineDisc(movie, 2, 400, packRGBA(200, 0, 120), kOutline);
    TagList shapes;
    place2(shapes, {.depth = 1, .id = 1});
    place2(shapes, {.depth = 2, .id = 2, .matrix = at(1200, 900)});
    shapes.showFrame();
    movie.sprite(3, shapes);
    exportAssets(movie, {{3, "shapes"}});
    for (const std::string& script : frames) {
        doAction(movie, script);
        movie.showFrame();
    }
    // The last frame stops the timeline, so the ticks after it compare a scene that no longer
    // changes.
    doAction(movie, "stop");
    movie.showFrame();
    return movie.build();
}

// The movie builder is held as a function, and each comparison builds its bytes afresh.
struct Scene {
    const char* name;
    std::function<std::vector<uint8_t>()> build;
};

const Scene kScenes[] = {
    {"moving shapes", movingShapes},
    {"moving clips", movingClips},
    {"moving masks", movingMasks},
    {"morph and gradient", morphAndGradient},
    {"drawing and script masks", drawingAndScriptMasks},
};

void expectIncrementalMatchesFull(const Scene& scene, int32_t level, int32_t ticks) {
    std::vector<uint8_t> movie = scene.build();
    // Both stages load the same bytes at the same quality. Any difference in their pixels can come
    // only from drawing the dirty rectangles versus composing everything.
    Stage incremental(movie, 0, 0, level);
    Stage full(movie, 0, 0, level);
    const int64_t stageArea = int64_t{incremental.target().width} * incremental.target().height;
    int32_t partialDraws = 0;
    for (int32_t tick = 1; tick <= ticks; ++tick) {
        incremental.tick();
        full.tick();
        Rect drawn = incremental.draw();
        full.redrawAll();
        // This counts ticks where the incremental draw covered a non-empty area smaller than the
        // target. A scene that redraws the whole stage every tick would prove nothing.
        if (!drawn.isEmpty() && int64_t{drawn.xmax - drawn.xmin} * (drawn.ymax - drawn.ymin) < stageArea) partialDraws++;
        incremental.saveIfAsked(std::string(scene.name) + "-" + std::to_string(level) + "-" + std::to_string(tick));
        std::vector<uint32_t> a = incremental.pixels(), b = full.pixels();
        int32_t width = incremental.target().width;
        // The first differing pixel is reported as x = i % width and y = i / width. The ASSERT
        // then ends this scene's run, and the loop in the test goes on with the next scene.
        for (size_t i = 0; i < a.size(); ++i) {
            ASSERT_EQ(a[i], b[i]) << scene.name << " level " << level << " tick " << tick << " at "
                                  << static_cast<int32_t>(i) % width << "," << static_cast<int32_t>(i) / width;
        }
    }
    // The comparison means something only when some draws were partial.
    EXPECT_GT(partialDraws, 0) << scene.name;
}

// Quality levels 2, 1 and 0 run 14, 10 and 10 ticks.
TEST(IncrementalDrawing, MatchesAFullRedrawAtHighQuality) {
    for (const Scene& scene : kScenes) expectIncrementalMatchesFull(scene, 2, 14);
}

TEST(IncrementalDrawing, MatchesAFullRedrawAtMediumQuality) {
    for (const Scene& scene : kScenes) expectIncrementalMatchesFull(scene, 1, 10);
}

TEST(IncrementalDrawing, MatchesAFullRedrawAtLowQuality) {
    for (const Scene& scene : kScenes) expectIncrementalMatchesFull(scene, 0, 10);
}

}  // namespace
}  // namespace vexa::test
