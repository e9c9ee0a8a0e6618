// Streaming sound sets the pace under `vexa run`: the timeline whose stream leads catches
// up with it, another timeline with its own slower stream is held back to its sound, and
// a timeline without a stream keeps up with the leader.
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

using test::soundFormat;
using test::TempDir;

const std::string kVexa = VEXA_BINARY;

// count frames, each tracing "name frame", with a silent stream block of samplesPerFrame
// samples when samplesPerFrame is above 0.
void tracedFrames(test::TagList& tags, const std::string& name, int count, uint16_t samplesPerFrame) {
    const uint8_t format = soundFormat(3, 3, true, false);
    if (samplesPerFrame > 0) test::streamHead(tags, format, samplesPerFrame);
    for (int frame = 0; frame < count; ++frame) {
        if (samplesPerFrame > 0) test::streamBlock(tags, std::vector<uint8_t>(size_t(samplesPerFrame) * 2, 0));
        test::doAction(tags, "push \"" + name + " " + std::to_string(frame) + "\" trace\n");
        tags.showFrame();
    }
}

TEST(StreamPace, AnotherTimelinesStreamHoldsItBackWhileTheLeaderCatchesUp) {
    // At 12 frames per second a tick plays 3675 samples: the leader's frames last half a
    // tick, the root's a whole one.
    test::MovieBuilder movie(6);
    movie.frameSize(20, 20);
    test::TagList lead;
    tracedFrames(lead, "lead", 12, 1837);
    test::TagList plain;
    tracedFrames(plain, "plain", 12, 0);
    movie.sprite(1, lead);
    movie.sprite(2, plain);
    test::place(movie, 1, 1);
    test::place(movie, 2, 2);
    tracedFrames(movie, "root", 12, 3675);
    TempDir dir;
    test::writeFile(dir.file("m.vxb"), movie.build());
    const test::CommandResult result = test::runCommand({kVexa, "run", dir.file("m.vxb"), "--frames", "5"});
    ASSERT_EQ(result.status, 0) << result.err;
    // The leader and the streamless sprite advance two frames a tick from the second
    // tick on. The root advances while its own sound has reached its current frame: twice
    // in the second tick (its sound stands at frame 1), then once a tick.
    EXPECT_EQ(result.out,
              "lead 0\nplain 0\nroot 0\n"
              "plain 1\nlead 1\nroot 1\nplain 2\nlead 2\nroot 2\n"
              "plain 3\nlead 3\nroot 3\nplain 4\nlead 4\n"
              "plain 5\nlead 5\nroot 4\nplain 6\nlead 6\n"
              "plain 7\nlead 7\nroot 5\nplain 8\nlead 8\n");
}

}  // namespace
}  // namespace vexa
