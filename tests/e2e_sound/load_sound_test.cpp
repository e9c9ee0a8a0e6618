// Sound.loadSound of local MP3 files under `vexa run`: the load's progress, onID3 with
// the file's tags, onLoad with true (or false for a file that is not there), the
// duration of the loaded sound, and the sound heard in the WAV output, started by the
// script or, for a streaming load, by itself.
#include <gtest/gtest.h>

#include <cmath>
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

// A movie of version 6 whose one frame runs text and stops, played for 8 frames next to
// the file "tune.mp3".
LoadRun playWithFile(const std::vector<uint8_t>& file, const std::string& text) {
    test::MovieBuilder movie(6);
    movie.frameSize(20, 20);
    test::doAction(movie, text + "stop\n");
    movie.showFrame();
    TempDir dir;
    test::writeFile(dir.file("m.vxb"), movie.build());
    test::writeFile(dir.file("tune.mp3"), file);
    test::CommandResult result =
        test::runCommand({kVexa, "run", dir.file("m.vxb"), "--frames", "8", "--wav", dir.file("out.wav")});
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
