// Seeking a long timeline: thousands of frames, hundreds of instances (every tenth a
// small sprite) that every frame moves. A backward seek rebuilds from frame 0 and
// merges; a forward seek runs on. Reports frames walked per second and tags per second;
// the instance-count series shows that the cost per tag stays flat (no quadratic term).
#include <benchmark/benchmark.h>

#include <vector>

#include "player/player.h"
#include "support/movie_builder.h"
#include "support/timeline_tags.h"

namespace {

using vexa::MovieStream;
using vexa::Player;
using vexa::test::MovieBuilder;
using vexa::test::place2;
using vexa::test::TagList;
using vexa::test::translate;

constexpr int kFrames = 2000;

std::vector<uint8_t> longTimeline(int instances, int frames) {
    TagList sprite;
    for (int frame = 0; frame < 4; ++frame) {
        if (frame == 0) place2(sprite, {.depth = 1, .id = 1});
        else place2(sprite, {.depth = 1, .matrix = translate(frame * 20, 0), .move = true});
        sprite.showFrame();
    }
    MovieBuilder movie(6);
    vexa::test::defineShape(movie, 1);
    movie.sprite(2, sprite);
    for (int depth = 1; depth <= instances; ++depth) {
        place2(movie, {.depth = depth, .id = static_cast<uint16_t>(depth % 10 == 0 ? 2 : 1),
                       .matrix = translate(depth * 20, 0)});
    }
    movie.showFrame();
    for (int frame = 1; frame < frames; ++frame) {
        for (int depth = 1; depth <= instances; ++depth)
            place2(movie, {.depth = depth, .matrix = translate(depth * 20, frame), .move = true});
        movie.showFrame();
    }
    return movie.build();
}

struct LoadedTimeline {
    Player player;
    explicit LoadedTimeline(const std::vector<uint8_t>& bytes) {
        MovieStream& root = player.rootMovie();
        root.pushBytes(bytes.data(), bytes.size());
        root.processArrived();
    }
};

// Alternates between the last frame and the middle: half the seeks go forwards over
// half the timeline, half go backwards (rebuilding frames 0 to the middle).
void BM_SeekBackAndForth(benchmark::State& state) {
    int instances = static_cast<int>(state.range(0));
    static std::vector<uint8_t> bytes;
    bytes = longTimeline(instances, kFrames);
    LoadedTimeline loaded(bytes);
    MovieStream& root = loaded.player.rootMovie();
    int64_t framesWalked = 0;
    bool toEnd = true;
    for (auto _ : state) {
        int32_t from = root.currentFrame;
        int32_t target = toEnd ? kFrames - 1 : kFrames / 2;
        vexa::gotoFrame(root, target);
        framesWalked += target < from ? target + 1 : target - from;
        toEnd = !toEnd;
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(framesWalked), benchmark::Counter::kIsRate);
    state.counters["tags/s"] =
        benchmark::Counter(static_cast<double>(framesWalked) * (instances + 1), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SeekBackAndForth)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);

// Only backward seeks to frames spread over the timeline: every one rebuilds from 0.
void BM_SeekBackwards(benchmark::State& state) {
    static std::vector<uint8_t> bytes = longTimeline(200, kFrames);
    LoadedTimeline loaded(bytes);
    MovieStream& root = loaded.player.rootMovie();
    int64_t framesWalked = 0;
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        vexa::gotoFrame(root, kFrames - 1);
        state.ResumeTiming();
        int32_t target = (step++ * 613) % (kFrames - 1);
        vexa::gotoFrame(root, target);
        framesWalked += target + 1;
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(framesWalked), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SeekBackwards)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
