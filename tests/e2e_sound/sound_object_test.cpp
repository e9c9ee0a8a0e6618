// The script Sound object under `vexa run`: attachSound and start of an exported sound,
// the volume, pan and transform of the movie and of a target clip as traced and as heard
// in the WAV output, getDuration and getPosition, stop, and onSoundComplete.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/action_blocks.h"
#include "support/movie_builder.h"
#include "support/sound_tags.h"
#include "support/temp_dir.h"
#include "support/timeline_tags.h"

namespace vexa {
namespace {

using test::call;
using test::let;
using test::MovieBuilder;
using test::num;
using test::run;
using test::show;
using test::str;
using test::TempDir;

const std::string kVexa = VEXA_BINARY;

struct SoundRun {
    std::string trace;
    std::vector<int16_t> samples;  // interleaved left, right
};

std::vector<int16_t> soundSamples() {
    std::vector<int16_t> samples;
    for (int i = 0; i < 5000; ++i) samples.push_back(static_cast<int16_t>((i * 37) % 20000 - 10000));
    return samples;
}

// A movie of version 6 exporting a 44.1 kHz mono sound of 5000 samples as "beep", with a
// sprite "clip" placed in frame 1; frame i runs the i-th text.
SoundRun playScripts(const std::vector<std::string>& frames, int ticks) {
    MovieBuilder movie(6);
    movie.frameSize(20, 20);
    test::defineSound(movie, 1, test::soundFormat(3, 3, true, false), 5000, test::littleEndianSamples(soundSamples()));
    test::exportAssets(movie, {{1, "beep"}});
    test::TagList sprite;
    sprite.showFrame();
    movie.sprite(5, sprite);
    test::place2(movie, {.depth = 1, .id = 5, .name = "clip"});
    for (const std::string& frame : frames) {
        test::doAction(movie, frame);
        movie.showFrame();
    }
    TempDir dir;
    test::writeFile(dir.file("m.vxb"), movie.build());
    test::CommandResult result = test::runCommand(
        {kVexa, "run", dir.file("m.vxb"), "--frames", std::to_string(ticks), "--wav", dir.file("out.wav")});
    EXPECT_EQ(result.status, 0) << result.err;
    SoundRun out;
    out.trace = result.out;
    const std::vector<uint8_t> wav = test::readFile(dir.file("out.wav"));
    for (size_t i = 44; i + 1 < wav.size(); i += 2) out.samples.push_back(static_cast<int16_t>(wav[i] | (wav[i + 1] << 8)));
    return out;
}

// onSoundComplete of s traces "complete".
const std::string kOnComplete = R"(
    push "s" getVariable push "onSoundComplete"
    defineFunction2 "" () registers=1 flags=suppressThis|suppressArguments|suppressSuper {
        push "complete" trace
    }
    setMember
)";

TEST(SoundObject, TheMovieTransformIsTracedAndHeardAndCompletionsCallTheHandler) {
    const std::string first = let("s", test::newObjectText("Sound", {})) + run(call("s", "attachSound", {str("beep")})) +
                              show(call("s", "getDuration")) + run(call("s", "setVolume", {num(50)})) +
                              show(call("s", "getVolume")) + run(call("s", "setPan", {num(-30)})) +
                              show(call("s", "getPan")) + call("s", "getTransform") + "push \"rr\" getMember trace\n" + kOnComplete +
                              run(call("s", "start"));
    const std::string second = show(call("s", "getPosition"));
    SoundRun out = playScripts({first, second, "", ""}, 4);
    EXPECT_EQ(out.trace, "113\n50\n-30\n70\n93\ncomplete\n");
    // Volume 50 and the left channel only: right at 70%.
    const std::vector<int16_t> samples = soundSamples();
    ASSERT_GE(out.samples.size(), 10000u);
    for (size_t i = 0; i < 5000; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(out.samples[2 * i], 50 * (100 * samples[i]) / 10000);
        ASSERT_EQ(out.samples[2 * i + 1], 50 * (70 * samples[i]) / 10000);
    }
}

TEST(SoundObject, ATargetClipOwnsItsSoundsAndStopEndsThem) {
    // A Sound on the clip at half volume with loops and an offset, one on the movie at
    // full volume; stop on the clip leaves the movie's sound playing.
    const std::string first = "push \"c\", \"clip\" getVariable push 1, \"Sound\" newObject setVariable\n" +
                              run(call("c", "attachSound", {str("beep")})) + run(call("c", "setVolume", {num(50)})) +
                              run(call("c", "start", {num(1000.0 / 44100), num(2)})) +
                              let("m", test::newObjectText("Sound", {})) + run(call("m", "attachSound", {str("beep")})) +
                              show(call("m", "getVolume")) + show(call("c", "getVolume")) + run(call("m", "start"));
    const std::string second = run(call("c", "stop")) + show(call("c", "getPosition")) + show(call("m", "getPosition"));
    SoundRun out = playScripts({first, second, ""}, 3);
    EXPECT_EQ(out.trace, "100\n50\n0\n93\n");
    const std::vector<int16_t> samples = soundSamples();
    for (size_t i = 0; i < 4096; ++i) {
        SCOPED_TRACE(i);
        // The clip's sound starts 1000 samples in and plays the rest twice.
        const size_t at = 1000 + i % 4000;
        const int32_t clipSample = samples[at] / 2;
        ASSERT_EQ(out.samples[2 * i], std::clamp(clipSample + samples[i], -32768, 32767));
    }
    // From the second buffer on only the movie's sound plays.
    for (size_t i = 4096; i < 5000; ++i) ASSERT_EQ(out.samples[2 * i], samples[i]) << i;
}

}  // namespace
}  // namespace vexa
