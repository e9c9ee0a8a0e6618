// The late display's history of movies of version 6 and later: the extra frames from the
// mean of the 4 smallest of the last 5 latenesses, and when the history starts again.
#include <gtest/gtest.h>

#include <vector>

#include "player/stream_sync.h"

namespace vexa {
namespace {

TEST(LatenessHistory, ExtraFramesComeFromTheMeanOfTheFourSmallest) {
    const struct {
        std::vector<int32_t> recorded;
        int32_t frameInterval;
        int32_t frameSamples;  // the stream's frame at 44.1 kHz
        int32_t extra;
        bool cleared;
    } cases[] = {
        // On time: nothing added, nothing to clear.
        {{0, 0, 0, 0, 0}, 83, 3675, 0, false},
        // Mean 20 (the 500 is left out): (20 + 124) / 83 ms.
        {{20, 20, 500, 20, 20}, 83, 3675, 1, false},
        // The mean must lie above 10 and below 1000.
        {{10, 10, 10, 10, 10}, 83, 3675, 0, true},
        {{11, 11, 11, 11, 11}, 83, 3675, 1, false},
        {{999, 999, 999, 999, 999}, 83, 3675, 13, false},
        {{1000, 1000, 1000, 1000, 1000}, 83, 3675, 0, true},
        // One late tick among punctual ones starts the history again.
        {{0, 0, 900, 0, 0}, 83, 3675, 0, true},
        // Early ticks count as on time.
        {{-50, -50, -50, -50, -50}, 83, 3675, 0, false},
        // Longer stream frames need more lateness per frame: (200 + 124) / 166 ms.
        {{200, 200, 200, 200, 200}, 83, 7350, 1, false},
        {{400, 400, 400, 400, 400}, 83, 1837, 12, false},
        // A frame shorter than a millisecond adds nothing rather than dividing by 0.
        {{200, 200, 200, 200, 200}, 83, 40, 0, false},
        // The ring keeps the last 5: the first two 900s are overwritten.
        {{900, 900, 30, 30, 30, 30, 30}, 83, 3675, 1, false},
        // Fewer than 5 ticks: the empty entries count as on time, (1500 - 500) / 4 = 250.
        {{500, 500, 500}, 83, 3675, 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.recorded));
        LatenessHistory history;
        for (int32_t lateness : c.recorded) recordLateness(history, lateness);
        const LatenessHistory before = history;
        EXPECT_EQ(latenessExtraFrames(history, c.frameInterval, c.frameSamples), c.extra);
        for (int32_t i = 0; i < kLatenessEntries; ++i) {
            EXPECT_EQ(history.entries[i], c.cleared ? 0 : before.entries[i]) << i;
        }
    }
}

}  // namespace
}  // namespace vexa
