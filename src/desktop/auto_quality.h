// Automatic quality: after each tick the time it took decides whether the frame was slow
// or fast; enough fast frames raise low or medium quality to high, enough slow ones
// lower high quality to low.
#pragma once

#include <cstdint>

namespace vexa {

struct AutoQuality {
    int32_t samples = 0;
    int32_t fastFrames = 0;
    int32_t slowFrames = 0;
    int32_t ticksSinceSwitch = 0;
};

// Counts one tick; returns the new quality level when it switches, else -1. A switch
// restarts the tick count (the caller redraws everything).
int32_t sampleAutoQuality(AutoQuality& state, int32_t quality, int32_t elapsedMs, int32_t framesAdvanced,
                          int32_t frameIntervalMs);

}  // namespace vexa
