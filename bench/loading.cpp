// Variable text of 10,000 pairs (names and values with spaces and escapes): decoded alone
// (DecodeVariables), and loaded by a movie into level 0 through the whole player
// (LoadVariables: the request, the local file read, decoding, the members set on the
// level's root and its data event), one load per Player tick. A movie of about 1 MB loaded
// into a clip every tick through the whole player, by loadMovie (LoadMovieIntoClip) and by
// a MovieClipLoader whose listener methods hear every event (LoadClipWithLoader): the
// second against the first is what the loader's events cost.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "movie/display_object.h"
#include "movie/movie_stream.h"
#include "movie/timeline_thread.h"
#include "player/player.h"
#include "script/values/url_encoding.h"
#include "support/action_blocks.h"
#include "support/movie_builder.h"
#include "support/temp_dir.h"
#include "support/timeline_tags.h"

namespace {

constexpr int kPairs = 10000;

const std::string& variableText() {
    static const std::string text = [] {
        std::string out;
        for (int i = 0; i < kPairs; ++i) {
            if (i > 0) out += '&';
            out += "name" + std::to_string(i) + "=value+of%20pair+" + std::to_string(i) + "%21";
        }
        return out;
    }();
    return text;
}

void DecodeVariables(benchmark::State& state) {
    const std::string& text = variableText();
    for (auto _ : state) {
        std::vector<vexa::UrlVariable> variables = vexa::decodeUrlVariables(text, {});
        benchmark::DoNotOptimize(variables.data());
    }
    state.counters["pairs_per_s"] = benchmark::Counter(double(kPairs) * state.iterations(), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(int64_t(text.size()) * state.iterations());
}
BENCHMARK(DecodeVariables)->Unit(benchmark::kMillisecond);

void LoadVariables(benchmark::State& state) {
    vexa::test::TempDir dir;
    const std::string& text = variableText();
    vexa::test::writeFile(dir.file("vars.txt"), std::vector<uint8_t>(text.begin(), text.end()));
    vexa::test::MovieBuilder movie(6);
    movie.frameSize(20, 20);
    for (int frame = 0; frame < 2; ++frame) {
        vexa::test::doAction(movie, R"(push "vars.txt", "_level0" getURL2 128)");
        movie.showFrame();
    }
    const std::vector<uint8_t> bytes = movie.build();
    vexa::Player player;
    player.rootMovie().url = dir.file("movie.vxb");
    player.rootMovie().pushBytes(bytes.data(), bytes.size());
    player.tick();  // the first frame asks for the first load
    for (auto _ : state) player.tick();
    state.counters["pairs_per_s"] = benchmark::Counter(double(kPairs) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(LoadVariables)->Unit(benchmark::kMillisecond);

// A movie with an empty clip named holder whose two frames run the text (one load a tick).
void startLoadingPlayer(vexa::Player& player, const vexa::test::TempDir& dir, const std::string& text) {
    vexa::test::MovieBuilder loaded(7);
    loaded.frameSize(20, 20);
    for (int frame = 0; frame < 16; ++frame) {
        vexa::test::doAction(loaded, "push \"" + std::string(65000, 'p') + "\" pop");
        loaded.showFrame();
    }
    vexa::test::writeFile(dir.file("loaded.vxb"), loaded.build());
    vexa::test::MovieBuilder movie(7);
    movie.frameSize(20, 20);
    vexa::test::TagList sprite;
    sprite.showFrame();
    movie.sprite(5, sprite);
    vexa::test::place2(movie, {.depth = 1, .id = 5, .name = "holder"});
    for (int frame = 0; frame < 2; ++frame) {
        vexa::test::doAction(movie, text);
        movie.showFrame();
    }
    const std::vector<uint8_t> bytes = movie.build();
    player.rootMovie().url = dir.file("movie.vxb");
    player.rootMovie().pushBytes(bytes.data(), bytes.size());
    player.tick();
}

// Bytes of the movie the holder shows: the loads really ran.
void countHolderBytes(benchmark::State& state, vexa::Player& player) {
    const vexa::DisplayObject* root = player.rootMovie().clip;
    const vexa::DisplayObject* holder = root ? root->firstChild : nullptr;
    const vexa::TimelineThread* thread = holder ? holder->thread : nullptr;
    state.counters["holder_bytes"] = thread && thread->stream ? thread->stream->received : 0;
}

void LoadMovieIntoClip(benchmark::State& state) {
    vexa::test::TempDir dir;
    vexa::Player player;
    startLoadingPlayer(player, dir, R"(push "loaded.vxb", 1, "holder" getVariable push "loadMovie" callMethod pop)");
    for (auto _ : state) player.tick();
    countHolderBytes(state, player);
}
BENCHMARK(LoadMovieIntoClip)->Unit(benchmark::kMillisecond);

void LoadClipWithLoader(benchmark::State& state) {
    vexa::test::TempDir dir;
    vexa::Player player;
    std::string text = R"(push "l" getVariable typeOf push "object" equals2 if made
        push "l", 0, "MovieClipLoader" newObject setVariable)";
    for (const char* event : {"onLoadStart", "onLoadProgress", "onLoadComplete", "onLoadInit", "onLoadError"}) {
        text += std::string(" push \"l\" getVariable push \"") + event +
                R"(" defineFunction "" ("t") { push "heard", 1 setVariable } setMember)";
    }
    text += R"(
      made:
        push "holder" getVariable push "loaded.vxb", 2, "l" getVariable push "loadClip" callMethod pop)";
    startLoadingPlayer(player, dir, text);
    for (auto _ : state) player.tick();
    countHolderBytes(state, player);
}
BENCHMARK(LoadClipWithLoader)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
