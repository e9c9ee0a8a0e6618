// Variable text of 10,000 pairs (names and values with spaces and escapes): decoded alone
// (DecodeVariables), and loaded by a movie into level 0 through the whole player
// (LoadVariables: the request, the local file read, decoding, the members set on the
// level's root and its data event), one load per Player tick.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "player/player.h"
#include "script/values/url_encoding.h"
#include "support/action_blocks.h"
#include "support/movie_builder.h"
#include "support/temp_dir.h"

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

}  // namespace

BENCHMARK_MAIN();
