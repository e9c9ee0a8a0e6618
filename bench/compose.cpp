// Frame composition of a moving scene: a 550 x 400 movie with a few hundred outlined,
// partly transparent shapes, played a frame per iteration and composed through the
// stage view at HIGH quality. Reports milliseconds per frame.
//
//   FullRedraw/<instances>            every instance rebuilt and the whole stage composed
//   FullCompose/<instances>           the whole stage composed from the kept edges
//   Incremental/<instances>/<moving>  only what the frame's few moving instances changed
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "bench/player_stage.h"
#include "player/player.h"
#include "player/composition/stage_view.h"
#include "render/target_bitmap.h"
#include "support/movie_builder.h"
#include "support/record_writer.h"
#include "support/shape_writer.h"
#include "support/timeline_tags.h"

using namespace vexa;
using namespace vexa::test;

namespace {

constexpr int kFrames = 240;
constexpr int kShapeKinds = 8;

// Shape kinds: rectangles and discs of a few sizes and colors, outlined, some see-through.
void defineShapes(MovieBuilder& movie) {
    std::mt19937 random(7);
    for (uint16_t id = 1; id <= kShapeKinds; ++id) {
        int32_t size = 300 + static_cast<int32_t>(random() % 900);
        PackedRGBA color = packRGBA(random() % 256, random() % 256, random() % 256, id % 3 == 0 ? 150 : 255);
        ShapeRecords records(1, 1);
        records.change({.moveTo = Point{0, 0}, .fill1 = 1, .line = 1});
        if (id % 2) {
            records.lineTo(size, 0).lineTo(size, size).lineTo(0, size).lineTo(0, 0);
        } else {
            int32_t r = size / 2;
            records.change({.moveTo = Point{r, 0}});
            records.curveTo(r, r, 0, r).curveTo(-r, r, -r, 0).curveTo(-r, -r, 0, -r).curveTo(r, -r, r, 0);
        }
        BitWriter body;
        body.u16(id);
        writeRect(body, Rect{-size - 40, size + 40, -size - 40, size + 40});
        body.bytes(shapeBody(32, {solidFill(color)}, {LineStyle{40, packRGBA(0, 0, 0)}}, records));
        movie.tag(32, body);
    }
}

// instances shapes scattered over the stage; every frame moves `moving` of them a little.
std::vector<uint8_t> movingScene(int instances, int moving) {
    std::mt19937 random(11);
    MovieBuilder movie(6);
    movie.frameSize(550, 400).backgroundColor(255, 255, 255);
    defineShapes(movie);
    std::vector<Point> at(static_cast<size_t>(instances));
    for (int i = 0; i < instances; ++i) {
        at[i] = Point{static_cast<int32_t>(random() % 11000), static_cast<int32_t>(random() % 8000)};
        place2(movie, {.depth = i + 1, .id = static_cast<uint16_t>(1 + i % kShapeKinds), .matrix = translate(at[i].x, at[i].y)});
    }
    movie.showFrame();
    for (int frame = 1; frame < kFrames; ++frame) {
        for (int k = 0; k < moving; ++k) {
            int i = static_cast<int>(random() % instances);
            at[i].x += static_cast<int32_t>(random() % 161) - 80;
            at[i].y += static_cast<int32_t>(random() % 161) - 80;
            place2(movie, {.depth = i + 1, .matrix = translate(at[i].x, at[i].y), .move = true});
        }
        movie.showFrame();
    }
    return movie.build();
}


enum class Redraw { everything, wholeStage, changes };

void compose(benchmark::State& state, Redraw redraw, int moving) {
    const int instances = static_cast<int>(state.range(0));
    bench::PlayerStage stage(movingScene(instances, moving));
    for (auto _ : state) {
        state.PauseTiming();
        stage.player.frameStep();
        if (redraw == Redraw::everything) composition::invalidateAll(*stage.view);
        if (redraw == Redraw::wholeStage) composition::invalidate(*stage.view, stage.view->screenRect);
        state.ResumeTiming();
        benchmark::DoNotOptimize(composition::drawDirty(*stage.view));
    }
}

void FullRedraw(benchmark::State& state) { compose(state, Redraw::everything, 4); }
void FullCompose(benchmark::State& state) { compose(state, Redraw::wholeStage, 4); }
void Incremental(benchmark::State& state) { compose(state, Redraw::changes, static_cast<int>(state.range(1))); }

}  // namespace

BENCHMARK(FullRedraw)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(FullCompose)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(Incremental)->Args({300, 1})->Args({300, 4})->Args({300, 16})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
