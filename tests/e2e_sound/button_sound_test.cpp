// Button state sounds under `vexa run --events --wav`: the press entry of tagButtonSound
// plays when the pointer goes down on the button, and nothing plays without the press.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bit_writer.h"
#include "support/button_tags.h"
#include "support/movie_builder.h"
#include "support/sound_tags.h"
#include "support/temp_dir.h"
#include "support/timeline_tags.h"

namespace vexa {
namespace {

const std::string kVexa = VEXA_BINARY;

// Left samples of the WAV output for a movie with a button at (0, 0)-(100, 50) whose
// press plays 3000 samples of 5000, replaying the events for 4 frames.
std::vector<int16_t> leftSamples(const std::string& events) {
    test::MovieBuilder movie(6);
    movie.frameSize(200, 100);
    test::defineSound(movie, 2, test::soundFormat(3, 3, true, false), 3000,
                      test::littleEndianSamples(std::vector<int16_t>(3000, 5000)));
    test::defineRectangle(movie, 1, Rect{0, 2000, 0, 1000}, packRGBA(0, 0, 255));
    test::defineButton2(movie, 10, {{.states = test::kUp | test::kOver | test::kDown | test::kHit, .id = 1}});
    test::BitWriter sounds;
    sounds.u16(10);
    sounds.u16(0);             // rollOut: none
    sounds.u16(0);             // rollOver: none
    sounds.u16(2).u8(0x00);    // press: sound 2
    sounds.u16(0);             // release: none
    movie.tag(test::kTagButtonSoundCode, sounds);
    test::place2(movie, {.depth = 1, .id = 10});
    movie.showFrame();
    test::TempDir dir;
    test::writeFile(dir.file("m.vxb"), movie.build());
    test::writeFile(dir.file("events.txt"), std::vector<uint8_t>(events.begin(), events.end()));
    const test::CommandResult result = test::runCommand({kVexa, "run", dir.file("m.vxb"), "--frames", "4", "--events",
                                                         dir.file("events.txt"), "--wav", dir.file("out.wav")});
    EXPECT_EQ(result.status, 0) << result.err;
    const std::vector<uint8_t> wav = test::readFile(dir.file("out.wav"));
    std::vector<int16_t> left;
    for (size_t i = 44; i + 3 < wav.size(); i += 4) left.push_back(static_cast<int16_t>(wav[i] | (wav[i + 1] << 8)));
    return left;
}

// The length of the longest run of the value.
size_t longestRun(const std::vector<int16_t>& samples, int16_t value) {
    size_t longest = 0, run = 0;
    for (int16_t s : samples) {
        run = s == value ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

TEST(ButtonSound, ThePressSoundPlaysOnPressOnly) {
    const struct {
        const char* events;
        size_t heard;  // samples of the sound in the output
    } cases[] = {{"2 move 25 25\n3 down 25 25\n", 3000}, {"2 move 25 25\n3 move 150 25\n", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.events);
        const std::vector<int16_t> left = leftSamples(c.events);
        EXPECT_EQ(longestRun(left, 5000), c.heard);
        // Before the press in frame 3 all is silent.
        ASSERT_GT(left.size(), 2000u);
        EXPECT_EQ(longestRun({left.begin(), left.begin() + 2000}, 0), 2000u);
    }
}

}  // namespace
}  // namespace vexa
