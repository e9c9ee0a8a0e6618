// The mixer as movies use it: 8 channels of 44.1 kHz stereo MP3 (128 kbit/s), each with
// a four-point envelope and loops, started by a movie's start-sound tags in a Player and
// mixed for 60 seconds of output, buffer by buffer as the headless host fills them.
// Reports the CPU share of real time (goal: below 2% of one core). Beside it, libavcodec's
// own decode loop (its parser and decoder, output thrown away) decodes the same MP3 data
// as often: the mixer may add at most 20% to that.
#include <benchmark/benchmark.h>

#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include "player/player.h"
#include "support/codec_encoders.h"
#include "support/movie_builder.h"
#include "support/sound_tags.h"

namespace {

using namespace vexa;

constexpr int kChannels = 8;
constexpr int kSoundSeconds = 10;
constexpr int kOutputSeconds = 60;
constexpr int kLoops = kOutputSeconds / kSoundSeconds;

const test::EncodedSound& mp3() {
    static const test::EncodedSound encoded =
        test::encodeMp3(test::twoTones(kSoundSeconds * 44100, 44100, 2), 44100, 2);
    return encoded;
}

std::vector<uint8_t> eightSounds() {
    const test::EncodedSound& sound = mp3();
    std::vector<uint8_t> data{uint8_t(sound.delay & 0xFF), uint8_t(sound.delay >> 8)};
    data.insert(data.end(), sound.data.begin(), sound.data.end());
    test::MovieBuilder movie(6);
    movie.frameSize(100, 100);
    test::defineSound(movie, 1, test::soundFormat(2, 3, true, true), kSoundSeconds * 44100, data);
    for (int channel = 0; channel < kChannels; ++channel) {
        SoundInfo info;
        info.flags = kSoundInfoHasEnvelope | kSoundInfoHasLoops;
        info.loopCount = kLoops;
        info.envelopeCount = 4;
        info.envelope[0] = EnvelopePoint{0, 0, 32768};
        info.envelope[1] = EnvelopePoint{44100, 32768, 16384};
        info.envelope[2] = EnvelopePoint{uint32_t(30 + channel) * 44100, 8000, 32768};
        info.envelope[3] = EnvelopePoint{59 * 44100, 32768, 0};
        test::startSound(movie, 1, info);
    }
    movie.showFrame();
    return movie.build();
}

void BM_MixEightMp3ChannelsFor60Seconds(benchmark::State& state) {
    const std::vector<uint8_t> bytes = eightSounds();
    for (auto _ : state) {
        state.PauseTiming();
        Player player;
        player.rootMovie().pushBytes(bytes.data(), bytes.size());
        player.tick();
        if (player.soundMixer.activeChannels() != kChannels) state.SkipWithError("the channels did not start");
        std::vector<int16_t> buffer(size_t(player.soundMixer.outputSamplesPerBuffer()) * 2);
        const int64_t total = int64_t{kOutputSeconds} * 44100;
        state.ResumeTiming();
        for (int64_t mixed = 0; mixed < total; mixed += player.soundMixer.outputSamplesPerBuffer()) {
            player.soundMixer.fillBuffer(buffer.data());
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    state.counters["cpu_share"] = benchmark::Counter(double(state.iterations()) * kOutputSeconds,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// libavcodec alone: the same frames decoded kChannels × kLoops times.
void BM_LibavcodecDecodeLoop(benchmark::State& state) {
    av_log_set_level(AV_LOG_QUIET);
    const std::vector<uint8_t>& data = mp3().data;
    std::vector<uint8_t> padded(data);
    padded.resize(data.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    const AVCodec* codec = avcodec_find_decoder_by_name("mp3");
    for (auto _ : state) {
        for (int pass = 0; pass < kChannels * kLoops; ++pass) {
            AVCodecContext* context = avcodec_alloc_context3(codec);
            AVCodecParserContext* parser = av_parser_init(AV_CODEC_ID_MP3);
            AVPacket* packet = av_packet_alloc();
            AVFrame* frame = av_frame_alloc();
            avcodec_open2(context, codec, nullptr);
            const uint8_t* in = padded.data();
            int left = static_cast<int>(data.size());
            while (left > 0) {
                const int used = av_parser_parse2(parser, context, &packet->data, &packet->size, in, left,
                                                  AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
                in += used;
                left -= used;
                if (packet->size == 0) continue;
                avcodec_send_packet(context, packet);
                while (avcodec_receive_frame(context, frame) == 0) benchmark::DoNotOptimize(frame->data[0]);
            }
            av_frame_free(&frame);
            av_packet_free(&packet);
            av_parser_close(parser);
            avcodec_free_context(&context);
        }
    }
    state.counters["cpu_share"] = benchmark::Counter(double(state.iterations()) * kOutputSeconds,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_MixEightMp3ChannelsFor60Seconds)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LibavcodecDecodeLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
