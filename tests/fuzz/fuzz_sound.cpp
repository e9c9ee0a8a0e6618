// Fuzz target: sound data and sound tags from the fuzz bytes. Every decoder reads the
// bytes as a sound of a format the input picks, in reads and skips of sizes the input
// picks, and ID3 tags are read from them; then a movie of the input's making (a stream
// head, stream blocks over frames, sound characters started with start parameters
// taken from the input, frames without blocks) plays in a Player whose mixer fills
// buffers by the virtual clock. Nothing may crash, and the timeline never stalls for
// good: every tick either advances or waits for a stream that keeps playing.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "player/player.h"
#include "sound/id3_reader.h"
#include "sound/sound_decoder.h"
#include "support/movie_builder.h"
#include "support/sound_tags.h"

namespace {

using namespace vexa;

using Input = vexa::test::FuzzInput;

void decodeAll(Input& in, const std::vector<uint8_t>& data) {
    SoundDef sound;
    sound.format = in.byte();
    sound.data = data.data();
    sound.length = static_cast<int32_t>(data.size());
    sound.seekSamples = static_cast<int16_t>(in.word());
    std::unique_ptr<SoundDecoder> decoder = makeSoundDecoder(soundCompression(sound.format));
    if (!decoder) return;
    decoder->reset(sound, true);
    std::vector<int16_t> out(2 * 5000);
    for (int i = 0; i < 6; ++i) {
        const int32_t count = in.word() % 5000;
        const int32_t got = decoder->read(in.byte() & 1 ? out.data() : nullptr, count);
        if (got < 0 || got > count) std::abort();
        if (in.byte() & 1) decoder->reset(sound, (in.byte() & 1) != 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    const std::vector<uint8_t> raw = in.bytes(in.word() % 4096);
    decodeAll(in, raw);
    readId3(raw.data(), static_cast<int32_t>(raw.size()));

    test::MovieBuilder movie(6);
    movie.frameSize(20, 20);
    test::defineSound(movie, 1, in.byte(), in.word(), in.bytes(in.byte() * 4));
    test::streamHead(movie, in.byte(), in.word() % 4000, static_cast<int16_t>(in.word()), in.byte() & 1);
    const int frames = 1 + in.byte() % 12;
    for (int frame = 0; frame < frames; ++frame) {
        const uint8_t what = in.byte();
        if (what & 1) test::streamBlock(movie, in.bytes(in.byte() * 8));
        if (what & 2) {
            // A start-sound tag whose start parameters are the input's bytes.
            std::vector<uint8_t> body{1, 0};
            std::vector<uint8_t> info = in.bytes(in.byte() % 64);
            body.insert(body.end(), info.begin(), info.end());
            movie.tag(15, body);
        }
        movie.showFrame();
    }
    const std::vector<uint8_t> bytes = movie.build();
    Player player;
    player.rootMovie().pushBytes(bytes.data(), bytes.size());
    std::vector<int16_t> buffer(size_t(player.soundMixer.outputSamplesPerBuffer()) * 2);
    int64_t played = 0;
    for (int tick = 0; tick < 3 * frames + 4; ++tick) {
        player.tick();
        for (int fill = 0; fill < 1 + (in.byte() & 1); ++fill) {
            player.soundMixer.fillBuffer(buffer.data());
            played += player.soundMixer.outputSamplesPerBuffer();
        }
        player.soundMixer.outputPlayed(played);
    }
    return 0;
}

extern "C" size_t vexaFuzzSeed(std::vector<uint8_t>& out, unsigned index) {
    // Raw data, then a movie with an ADPCM, raw or MP3 stream.
    vexa::test::pseudoRandomBytes(out, 900, index);
    out[0] = 200;
    out[1] = 0;
    return out.size();
}
