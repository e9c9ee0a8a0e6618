// MovieClip methods in whole frames: the Player runs a built movie headless, a frame per
// iteration, and the stage view composes what changed at HIGH quality, as real movies
// are shown. Each benchmark reports frames per second and the shares of the frame time
// spent in the frame step (timelines and scripts) and in drawing.
//
//   AttachMoveRemove   frame 1 attaches 1,000 clips of an exported symbol, each moved
//                      every frame by its onEnterFrame method, frame 12 removes them
//                      all; the movie loops.
//   DrawLines          every frame clears an empty clip and draws 10,000 lineTo
//                      segments into it with the drawing methods: ten rows of a small
//                      zigzag across the stage, as a chart of many points is drawn.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/player_stage.h"
#include "player/composition/stage_view.h"
#include "support/action_blocks.h"
#include "support/movie_builder.h"
#include "support/record_writer.h"
#include "support/shape_writer.h"
#include "support/timeline_tags.h"

using namespace vexa;
using namespace vexa::test;

namespace {

constexpr int kClips = 1000;
constexpr int kSegments = 10000;

// A loop over register 1 from 0 below count around body (register 1 is i).
std::string loop(const std::string& label, int count, const std::string& body) {
    return "push 0 storeRegister 1 pop\n" + label + "Test:\npush r:1, " + std::to_string(count) +
           " less2 not if " + label + "Done\n" + body + "push r:1 increment storeRegister 1 pop jump " + label +
           "Test\n" + label + "Done:\n";
}

// An outlined disc of radius 8 pixels as exported sprite "ball" (id 2).
void defineBall(MovieBuilder& movie) {
    const int32_t r = 160;
    ShapeRecords records(1, 1);
    records.change({.moveTo = Point{r, 0}, .fill1 = 1, .line = 1});
    records.curveTo(r, r, 0, r).curveTo(-r, r, -r, 0).curveTo(-r, -r, 0, -r).curveTo(r, -r, r, 0);
    BitWriter body;
    body.u16(1);
    writeRect(body, Rect{-r - 20, r + 20, -r - 20, r + 20});
    body.bytes(shapeBody(32, {solidFill(packRGBA(40, 120, 220))}, {LineStyle{20, packRGBA(0, 0, 0)}}, records));
    movie.tag(32, body);
    TagList ball;
    place2(ball, {.depth = 1, .id = 1});
    ball.showFrame();
    movie.sprite(2, ball);
    exportAssets(movie, {{2, "ball"}});
}

std::vector<uint8_t> attachMoveRemoveMovie() {
    // mover: this._x one pixel right, back to the left side past the stage.
    // clips[i] = _root.attachMovie ("ball", "c" + i, i), spread over the stage, moved by mover.
    const std::string attach =
        "defineFunction \"mover\" () {\n"
        "push \"this\" getVariable push \"_x\" push \"this\" getVariable push \"_x\" getMember\n"
        "push 1 add2 push 550 modulo setMember\n}\n"
        "push \"clips\", 0 initArray setVariable\n" +
        loop("attach", kClips,
             "push \"clips\" getVariable push r:1 push r:1 push \"c\", r:1 add2 push \"ball\"\n"
             "push 3, \"_root\" getVariable push \"attachMovie\" callMethod storeRegister 2 setMember\n"
             "push r:2, \"_x\", r:1, 37 multiply push 550 modulo setMember\n"
             "push r:2, \"_y\", r:1, 13 multiply push 400 modulo setMember\n"
             "push r:2, \"onEnterFrame\", \"mover\" getVariable setMember\n");
    const std::string remove = loop("remove", kClips,
                                    "push 0, \"clips\" getVariable push r:1 getMember push \"removeMovieClip\" "
                                    "callMethod pop\n");
    MovieBuilder movie(6);
    movie.frameSize(550, 400).backgroundColor(255, 255, 255);
    defineBall(movie);
    for (int frame = 1; frame <= 12; ++frame) {
        if (frame == 1) doAction(movie, attach);
        if (frame == 12) doAction(movie, remove);
        movie.showFrame();
    }
    return movie.build();
}

std::vector<uint8_t> drawLinesMovie() {
    // d.clear (); d.lineStyle (1, 0x3366CC); d.moveTo (0, 20); then ten rows of a small
    // zigzag, 1,000 segments each: lineTo (i % 1000 * 0.55, 20 + 36 * int (i / 1000) + i % 8 * 2).
    const std::string draw =
        run(call("d", "clear")) + run(call("d", "lineStyle", {num(1), num(0x3366CC)})) +
        run(call("d", "moveTo", {num(0), num(20)})) +
        loop("draw", kSegments,
             "push r:1, 8 modulo push 2 multiply push r:1, 1000 divide toInteger push 36 multiply add2 push 20 add2\n"
             "push r:1, 1000 modulo push 0.55 multiply\n"
             "push 2, \"d\" getVariable push \"lineTo\" callMethod pop\n");
    MovieBuilder movie(6);
    movie.frameSize(550, 400).backgroundColor(255, 255, 255);
    doAction(movie, run(call("_root", "createEmptyMovieClip", {str("d"), num(1)})) + draw);
    movie.showFrame();
    doAction(movie, draw);
    movie.showFrame();
    return movie.build();
}


double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void playFrames(benchmark::State& state, const std::vector<uint8_t>& movie) {
    bench::PlayerStage stage(movie);
    double stepping = 0, drawing = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        stage.player.frameStep();
        stepping += secondsSince(start);
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(composition::drawDirty(*stage.view));
        drawing += secondsSince(start);
    }
    const double total = stepping + drawing;
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["script_share"] = total > 0 ? stepping / total : 0;
    state.counters["draw_share"] = total > 0 ? drawing / total : 0;
}

void AttachMoveRemove(benchmark::State& state) { playFrames(state, attachMoveRemoveMovie()); }
void DrawLines(benchmark::State& state) { playFrames(state, drawLinesMovie()); }

}  // namespace

BENCHMARK(AttachMoveRemove)->Unit(benchmark::kMillisecond);
BENCHMARK(DrawLines)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
