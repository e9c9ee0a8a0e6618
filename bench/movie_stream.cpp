// Reading a large compressed movie as it arrives: pushBytes in 64 KB pieces (inflation
// straight into the movie buffer plus the arrival scan over every tag) against a bare
// zlib inflate of the same stream in one run into a buffer of the same size.
// bench/movie_stream.compare prints the ratio.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "movie/movie_stream.h"
#include "support/movie_builder.h"

namespace {

using vexa::MovieStream;

constexpr size_t kPieceSize = 64 * 1024;
constexpr size_t kMovieBytes = 32u << 20;

struct LargeMovie {
    std::vector<uint8_t> image;
    std::vector<uint8_t> compressed;
    int frames = 0;
    int tags = 0;
};

// Tags of the sizes a real movie has: many small place and frame tags, medium shapes,
// a few large bitmaps; bodies of low-entropy bytes so they compress about as well.
const LargeMovie& largeMovie() {
    static const LargeMovie movie = [] {
        LargeMovie m;
        vexa::test::MovieBuilder builder(6);
        builder.frameSize(550, 400);
        uint32_t random = 12345;
        auto next = [&random] {
            random ^= random << 13;
            random ^= random >> 17;
            random ^= random << 5;
            return random;
        };
        size_t size = 0;
        std::vector<uint8_t> body;
        while (size < kMovieBytes) {
            uint32_t pick = next() % 100;
            size_t length = pick < 60 ? next() % 17 : pick < 95 ? 17 + next() % 284 : 1024 + next() % 7168;
            body.resize(length);
            for (uint8_t& b : body) b = static_cast<uint8_t>(next() % 23 * 11);
            builder.tag(pick < 60 ? 26 : pick < 95 ? 2 : 20, body);
            m.tags++;
            if (next() % 16 == 0) {
                builder.showFrame();
                m.frames++;
            }
            size += length + 6;
        }
        builder.showFrame();
        m.frames++;
        m.image = builder.build(false);
        m.compressed = vexa::test::compressMovie(m.image);
        return m;
    }();
    return movie;
}

void pushInPieces(benchmark::State& state, const std::vector<uint8_t>& file, int32_t expectedTotal) {
    for (auto _ : state) {
        MovieStream stream;
        for (size_t at = 0; at < file.size(); at += kPieceSize)
            stream.pushBytes(file.data() + at, std::min(kPieceSize, file.size() - at));
        if (stream.received != expectedTotal || stream.lastLoadedFrame != vexa::kAllFramesLoaded)
            state.SkipWithError("the movie did not arrive whole");
        benchmark::DoNotOptimize(stream.buffer());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * expectedTotal);
}

void BM_PushCompressed64K(benchmark::State& state) {
    const LargeMovie& movie = largeMovie();
    pushInPieces(state, movie.compressed, static_cast<int32_t>(movie.image.size()));
    state.counters["tags"] = movie.tags;
}
BENCHMARK(BM_PushCompressed64K)->Unit(benchmark::kMillisecond);

// The same zlib stream inflated in one run into a zero-filled buffer of capacity
// totalLength + 1, as the stream allocates it.
void BM_InflateWhole(benchmark::State& state) {
    const LargeMovie& movie = largeMovie();
    const std::vector<uint8_t>& file = movie.compressed;
    size_t total = movie.image.size();
    for (auto _ : state) {
        auto* out = static_cast<uint8_t*>(std::calloc(total + 1, 1));
        std::memcpy(out, movie.image.data(), 8);
        z_stream z{};
        inflateInit(&z);
        z.next_in = const_cast<Bytef*>(file.data() + 8);
        z.avail_in = static_cast<uInt>(file.size() - 8);
        z.next_out = out + 8;
        z.avail_out = static_cast<uInt>(total - 8);
        int result = inflate(&z, Z_NO_FLUSH);
        if (result != Z_STREAM_END || z.total_out != total - 8) state.SkipWithError("inflate failed");
        inflateEnd(&z);
        benchmark::DoNotOptimize(out);
        std::free(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(total));
}
BENCHMARK(BM_InflateWhole)->Unit(benchmark::kMillisecond);

// Uncompressed: the copy and the arrival scan alone.
void BM_PushUncompressed64K(benchmark::State& state) {
    const LargeMovie& movie = largeMovie();
    pushInPieces(state, movie.image, static_cast<int32_t>(movie.image.size()));
}
BENCHMARK(BM_PushUncompressed64K)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
