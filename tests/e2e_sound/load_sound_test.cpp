// Sound.loadSound of local MP3 files under `vexa run`: the load's progress, onID3 with
// the file's tags, onLoad with true (or false for a file that is not there), the
// duration of the loaded sound, and the sound heard in the WAV output, started by the
// script or, for a streaming load, by itself as soon as its first frames are there, and
// started again at an offset's frame by start.
#include <algorithm>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/action_blocks.h"
#include "support/codec_encoders.h"
#include "support/movie_builder.h"
#include "support/temp_dir.h"

namespace vexa {
namespace {

using test::call;
using test::let;
using test::num;
using test::run;
using test::show;
using test::str;
using test::TempDir;

const std::string kVexa = VEXA_BINARY;
// The error the MP3 tests allow, as a share of the signal.
constexpr double kMp3Tolerance = 0.08;

// An ID3 version 2.3 tag with a song name and an artist.
std::vector<uint8_t> id3Tag() {
    std::vector<uint8_t> frames;
    for (const auto& [id, text] : {std::pair<std::string, std::string>{"TIT2", "Tune"}, {"TPE1", "Band"}}) {
        frames.insert(frames.end(), id.begin(), id.end());
        const uint32_t size = uint32_t(text.size() + 1);
        for (int shift : {24, 16, 8, 0}) frames.push_back(uint8_t(size >> shift));
        frames.insert(frames.end(), {0, 0, 0});  // flags, then the Latin-1 encoding
        frames.insert(frames.end(), text.begin(), text.end());
    }
    std::vector<uint8_t> tag = {'I', 'D', '3', 3, 0, 0};
    const uint32_t size = uint32_t(frames.size());
    for (int shift : {21, 14, 7, 0}) tag.push_back(uint8_t((size >> shift) & 0x7F));
    tag.insert(tag.end(), frames.begin(), frames.end());
    return tag;
}

struct LoadRun {
    std::string trace;
    std::vector<int16_t> samples;  // interleaved left, right
};

// A movie of version 6 whose one frame runs text and stops, played for `frames` ticks
// (with the extra options) next to the file "tune.mp3".
LoadRun playWithFile(const std::vector<uint8_t>& file, const std::string& text, int frames = 8,
                     const std::vector<std::string>& extra = {}) {
    test::MovieBuilder movie(6);
    movie.frameSize(20, 20);
    test::doAction(movie, text + "stop\n");
    movie.showFrame();
    TempDir dir;
    test::writeFile(dir.file("m.vxb"), movie.build());
    test::writeFile(dir.file("tune.mp3"), file);
    std::vector<std::string> argv{kVexa, "run", dir.file("m.vxb"), "--frames", std::to_string(frames), "--wav",
                                  dir.file("out.wav")};
    argv.insert(argv.end(), extra.begin(), extra.end());
    test::CommandResult result = test::runCommand(argv);
    EXPECT_EQ(result.status, 0) << result.err;
    LoadRun out;
    out.trace = result.out;
    const std::vector<uint8_t> wav = test::readFile(dir.file("out.wav"));
    for (size_t i = 44; i + 1 < wav.size(); i += 2) out.samples.push_back(static_cast<int16_t>(wav[i] | (wav[i + 1] << 8)));
    return out;
}

int32_t loudest(const std::vector<int16_t>& samples) {
    int32_t most = 0;
    for (int16_t s : samples) most = std::max(most, std::abs(int32_t(s)));
    return most;
}

// s.onID3 traces the song name and artist; s.onLoad traces its argument, the byte
// counts and the duration (undefined traces as an empty line), and runs then.
std::string handlers(const std::string& then) {
    return R"(
        push "s" getVariable push "onID3"
        defineFunction "" () {
            push "this" getVariable push "id3" getMember push "songname" getMember trace
            push "this" getVariable push "id3" getMember push "artist" getMember trace
        }
        setMember
        push "s" getVariable push "onLoad"
        defineFunction "" ("ok") {
            push "ok" getVariable trace
    )" + show(call("this", "getBytesLoaded")) + show(call("this", "getBytesTotal")) +
           show(call("this", "getDuration")) + then + R"(
        }
        setMember
    )";
}

TEST(LoadSound, ALocalFileLoadsWithItsTagsAndPlays) {
    const test::EncodedSound mp3 = test::encodeMp3(test::twoTones(22050, 44100), 44100, 1);
    ASSERT_FALSE(mp3.data.empty());
    std::vector<uint8_t> file = id3Tag();
    file.insert(file.end(), mp3.data.begin(), mp3.data.end());
    const std::string size = std::to_string(file.size());
    const int64_t samples = int64_t(mp3.frameOffsets.size()) * 1152;
    const std::string duration = std::to_string(int64_t(std::floor(double(samples) / 44.1 + 0.5)));
    const struct {
        bool streaming;
        std::string then;  // what onLoad runs
    } cases[] = {{false, run(call("this", "start"))}, {true, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.streaming);
        const std::string text = let("s", test::newObjectText("Sound", {})) + handlers(c.then) +
                                 show(call("s", "loadSound", {str("tune.mp3"), c.streaming ? "push true\n" : "push false\n"})) +
                                 show(call("s", "getBytesLoaded")) + show(call("s", "getBytesTotal"));
        const LoadRun out = playWithFile(file, text);
        EXPECT_EQ(out.trace, "true\n0\n\nTune\nBand\ntrue\n" + size + "\n" + size + "\n" + duration + "\n");
        // The two tones, about 12000 high, are heard in the first half second.
        ASSERT_GE(out.samples.size(), 44100u);
        EXPECT_GT(loudest({out.samples.begin(), out.samples.begin() + 44100}), 6000);
    }
}

// The first sample of the sound (left channel), rounded down to the start of the mixer
// buffer it began in; -1 for silence.
int64_t startBuffer(const std::vector<int16_t>& samples, int64_t bufferSamples) {
    for (size_t i = 0; i < samples.size(); i += 2) {
        if (samples[i] != 0) return int64_t(i / 2) / bufferSamples * bufferSamples;
    }
    return -1;
}

std::vector<int16_t> leftChannel(const std::vector<int16_t>& samples, int64_t from, int64_t count) {
    std::vector<int16_t> left;
    for (int64_t i = from; i < from + count && size_t(i * 2) < samples.size(); ++i) left.push_back(samples[size_t(i * 2)]);
    return left;
}

// Two seconds of MP3 at 64 kbit/s after an ID3 tag, loaded at 1500 bytes a tick: faster
// than it plays, but over a dozen ticks.
struct SlowFile {
    std::vector<uint8_t> bytes;
    int64_t frames = 0;        // MP3 frames of 1152 samples
    int64_t lastByteTick = 0;  // the tick that brings the last byte
};
constexpr int64_t kSlowBytesPerTick = 1500;
constexpr int kSlowTicks = 44;
const std::vector<std::string> kSlow{"--bytes-per-tick", std::to_string(kSlowBytesPerTick)};
// Output samples per tick at 12 frames a second, and the output buffer in samples.
constexpr int64_t kSamplesPerTick = 3675;
constexpr int64_t kOutputBuffer = 2048;

SlowFile slowFile() {
    const test::EncodedSound mp3 = test::encodeMp3(test::twoTones(88200, 44100), 44100, 1, 64000);
    SlowFile file;
    file.bytes = id3Tag();
    file.bytes.insert(file.bytes.end(), mp3.data.begin(), mp3.data.end());
    file.frames = int64_t(mp3.frameOffsets.size());
    file.lastByteTick = int64_t(file.bytes.size()) / kSlowBytesPerTick + 1;
    return file;
}

// The slow file loaded whole and started by onLoad.
LoadRun playWhole(const SlowFile& file) {
    return playWithFile(file.bytes,
                        let("s", test::newObjectText("Sound", {})) + handlers(run(call("this", "start"))) +
                            run(call("s", "loadSound", {str("tune.mp3"), "push false\n"})),
                        kSlowTicks, kSlow);
}

TEST(LoadSound, AStreamingLoadPlaysItsFirstFramesWhileTheRestArrives) {
    const SlowFile file = slowFile();
    ASSERT_GT(file.frames, 0);
    // Each tick traces the bytes loaded so far.
    const std::string progress = R"(
        push "_root" getVariable push "onEnterFrame"
        defineFunction "" () {
    )" + show(call("s", "getBytesLoaded")) + R"(
        }
        setMember
    )";
    const LoadRun streamed =
        playWithFile(file.bytes,
                     let("s", test::newObjectText("Sound", {})) + progress +
                         run(call("s", "loadSound", {str("tune.mp3"), "push true\n"})),
                     kSlowTicks, kSlow);
    const LoadRun whole = playWhole(file);

    // The count grows tick by tick.
    int partial = 0;
    for (size_t at = 0, end; (end = streamed.trace.find('\n', at)) != std::string::npos; at = end + 1) {
        const int64_t loaded = std::atoll(streamed.trace.substr(at, end - at).c_str());
        partial += loaded > 0 && loaded < int64_t(file.bytes.size());
    }
    EXPECT_GE(partial, 5) << streamed.trace;

    // The streamed sound starts ticks before the last byte; the whole file's after it.
    const int64_t streamStart = startBuffer(streamed.samples, kOutputBuffer);
    const int64_t wholeStart = startBuffer(whole.samples, kOutputBuffer);
    ASSERT_GE(streamStart, 0);
    EXPECT_LT(streamStart, (file.lastByteTick - 5) * kSamplesPerTick);
    EXPECT_GE(wholeStart, (file.lastByteTick - 1) * kSamplesPerTick);
    // Past the streamed sound's first buffer, which fades in, both play the same samples.
    const int64_t length = file.frames * 1152 - kOutputBuffer;
    const std::vector<int16_t> a = leftChannel(streamed.samples, streamStart + kOutputBuffer, length);
    const std::vector<int16_t> b = leftChannel(whole.samples, wholeStart + kOutputBuffer, length);
    ASSERT_EQ(a.size(), size_t(length));
    ASSERT_EQ(b.size(), size_t(length));
    EXPECT_LT(test::relativeError(a, b), kMp3Tolerance);
}

// getPosition of a streaming load follows the samples its stream has played: it grows
// while the sound plays and reaches about the two seconds of the file.
TEST(LoadSound, AStreamingLoadReportsThePositionItHasPlayed) {
    const SlowFile file = slowFile();
    const std::string positions = R"(
        push "_root" getVariable push "onEnterFrame"
        defineFunction "" () {
    )" + show(call("s", "getPosition")) + R"(
        }
        setMember
    )";
    const LoadRun played = playWithFile(file.bytes,
                                     let("s", test::newObjectText("Sound", {})) + positions +
                                         run(call("s", "loadSound", {str("tune.mp3"), "push true\n"})),
                                     kSlowTicks, kSlow);
    std::vector<int64_t> values;
    for (size_t at = 0, end; (end = played.trace.find('\n', at)) != std::string::npos; at = end + 1) {
        values.push_back(std::atoll(played.trace.substr(at, end - at).c_str()));
    }
    const auto first = std::find_if(values.begin(), values.end(), [](int64_t v) { return v > 0; });
    ASSERT_NE(first, values.end()) << played.trace;
    const auto peak = std::max_element(first, values.end());
    EXPECT_TRUE(std::is_sorted(first, peak + 1)) << played.trace;
    EXPECT_GT(peak - first, 10) << played.trace;
    EXPECT_GE(*peak, 1800) << played.trace;
    EXPECT_LE(*peak, 2100) << played.trace;
}


// Where a stream started again half a second in (at frame 19 of 1152 samples) plays in
// the output: the buffer start whose samples best match the whole file's from frame 19,
// and their relative error. The comparison passes over the first buffer, which fades in,
// and 3 frames that lack the bytes before them.
struct RestartMatch {
    double error = 1;
    int64_t at = -1;
};
RestartMatch findRestart(const LoadRun& restarted, const LoadRun& whole) {
    RestartMatch match;
    const int64_t wholeStart = startBuffer(whole.samples, kOutputBuffer);
    EXPECT_GE(wholeStart, 0);
    const int64_t skip = kOutputBuffer + 3 * 1152;
    const int64_t length = 20000;
    const std::vector<int16_t> expected = leftChannel(whole.samples, wholeStart + 19 * 1152 + skip, length);
    EXPECT_EQ(expected.size(), size_t(length));
    if (wholeStart < 0 || expected.size() != size_t(length)) return match;
    for (int64_t at = 0; at + skip + length < int64_t(restarted.samples.size() / 2); at += kOutputBuffer) {
        const double error = test::relativeError(leftChannel(restarted.samples, at + skip, length), expected);
        if (error < match.error) match = {error, at};
    }
    return match;
}

TEST(LoadSound, StartingAStreamedSoundPlaysItsStreamAgainFromTheOffsetsFrame) {
    const SlowFile file = slowFile();
    ASSERT_GT(file.frames, 0);
    // Once the whole file is there, the stream starts again half a second in: at frame
    // 19 of 1152 samples.
    const LoadRun restarted =
        playWithFile(file.bytes,
                     let("s", test::newObjectText("Sound", {})) + handlers(run(call("this", "start", {num(0.5)}))) +
                         run(call("s", "loadSound", {str("tune.mp3"), "push true\n"})),
                     kSlowTicks, kSlow);
    const RestartMatch match = findRestart(restarted, playWhole(file));
    EXPECT_LT(match.error, kMp3Tolerance);
    EXPECT_GE(match.at, (file.lastByteTick - 1) * kSamplesPerTick);
    EXPECT_LT(match.at, (file.lastByteTick + 2) * kSamplesPerTick);
}

// Started again while the file still arrives: the stream begins anew from the bytes so
// far, passing over the frames before the offset as they come, long before the last byte.
TEST(LoadSound, AStreamedSoundStartedWhileItArrivesPassesOverTheFramesBeforeTheOffset) {
    const SlowFile file = slowFile();
    ASSERT_GT(file.frames, 0);
    // The first tick that has more than 3000 bytes starts the sound half a second in.
    const std::string restartOnce = R"(
        push "_root" getVariable push "onEnterFrame"
        defineFunction "" () {
            push "done" getVariable if skip
    )" + call("s", "getBytesLoaded") + R"(
            push 3000 greater not if skip
            push "done", true setVariable
    )" + show(str("restart")) + run(call("s", "start", {num(0.5)})) + R"(
          skip:
        }
        setMember
    )";
    const LoadRun restarted =
        playWithFile(file.bytes,
                     let("s", test::newObjectText("Sound", {})) + restartOnce +
                         run(call("s", "loadSound", {str("tune.mp3"), "push true\n"})),
                     kSlowTicks, kSlow);
    EXPECT_EQ(restarted.trace, "restart\n");
    const RestartMatch match = findRestart(restarted, playWhole(file));
    EXPECT_LT(match.error, kMp3Tolerance);
    EXPECT_LT(match.at, (file.lastByteTick - 5) * kSamplesPerTick);
}

TEST(LoadSound, AFileThatCannotBeReadOrIsNoMp3FailsTheLoad) {
    const std::string text = let("s", test::newObjectText("Sound", {})) + handlers(run(call("this", "start"))) +
                             run(call("s", "loadSound", {str("tune.mp3")})) + let("t", test::newObjectText("Sound", {})) +
                             R"(
        push "t" getVariable push "onLoad"
        defineFunction "" ("ok") { push "missing ", "ok" getVariable add2 trace }
        setMember
    )" + run(call("t", "loadSound", {str("none.mp3")}));
    const LoadRun out = playWithFile(std::vector<uint8_t>(3000, 0x41), text);
    EXPECT_EQ(out.trace, "false\n3000\n3000\n\nmissing false\n");
    EXPECT_EQ(loudest(out.samples), 0);
}

}  // namespace
}  // namespace vexa
