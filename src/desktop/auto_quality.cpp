/*
 * Decides automatic quality switches from per-tick timing, counting slow and fast ticks over every
 * tick since the state was made.
 */
#include "desktop/auto_quality.h"

namespace vexa {

namespace {
constexpr int32_t kMinSamples = 4;
// Starting from zero, the earliest switch comes on the twelfth call, once ticksSinceSwitch has
// reached 11.
constexpr int32_t kTicksBetweenSwitches = 11;
}  // namespace

int32_t sampleAutoQuality(AutoQuality& state, int32_t quality, int32_t elapsedMs, int32_t framesAdvanced,
                          int32_t frameIntervalMs) {
    // With a 40 ms interval, a tick over 40 ms or one that advanced two frames is slow, and one
    // under 10 ms is fast.
    if (elapsedMs > frameIntervalMs || framesAdvanced >= 2) {
        state.slowFrames++;
    } else if (elapsedMs < frameIntervalMs / 4) {
        state.fastFrames++;
    }
    state.samples++;
    int32_t switched = -1;
    if (state.samples > kMinSamples && state.ticksSinceSwitch >= kTicksBetweenSwitches) {
        // Raises quality when more than a third of all samples were fast: at quality 1 with 12
        // samples of which 5 were fast, 12 < 15, so it switches to 2.
        if (quality < 2 && state.samples < 3 * state.fastFrames) {
            switched = 2;
        } else if (quality >= 2 && state.samples < 3 * state.slowFrames) {
            switched = 0;
        }
    }
    if (switched >= 0) {
        state.ticksSinceSwitch = 0;
    } else {
        state.ticksSinceSwitch++;
    }
    return switched;
}

}  // namespace vexa
