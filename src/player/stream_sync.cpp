/*
 * Paces the timeline by the first playing stream sound: streamPace takes that thread's played
 * frame less its current frame, and in version 6 and later movies adds frames from a ring of
 * recent tick lateness. framesAdvanced sets when the next frame is due, which the next streamPace
 * call measures lateness against.
 */
#include "player/stream_sync.h"

#include <algorithm>

#include "movie/levels.h"
#include "movie/timeline_thread.h"
#include "sound/sound_format.h"

namespace vexa {

void recordLateness(LatenessHistory& history, int32_t lateness) {
    history.entries[history.next] = std::max(lateness, 0);
    // The ring wraps after kLatenessEntries (5) entries, overwriting the oldest.
    history.next = (history.next + 1) % kLatenessEntries;
}

int32_t latenessExtraFrames(LatenessHistory& history, int32_t frameInterval, int32_t streamFrameSamples) {
    int64_t sum = 0;
    int32_t largest = 0;
    for (int32_t entry : history.entries) {
        sum += entry;
        largest = std::max(largest, entry);
    }
    // The largest entry is left out so one stall does not count: entries 20, 30, 40, 50, 500 give
    // (640 - 500) / 4 = 35.
    const int64_t mean = (sum - largest) / (kLatenessEntries - 1);
    // Samples at 44.1 kHz to ms: 1470 samples give 14700 / 441 = 33 ms.
    const int64_t frameMs = int64_t{streamFrameSamples} * 10 / 441;
    if (mean > 10 && mean < 1000) {
        // Example: mean 35, frame interval 40 gives (35 + 60) / 33 = 2 extra frames.
        return frameMs > 0 ? static_cast<int32_t>((mean + int64_t{frameInterval} * 3 / 2) / frameMs) : 0;
    }
    if (largest >= 1) history = LatenessHistory{};
    return 0;
}

StreamPace streamPace(Levels& levels, StreamSyncState& state, uint32_t now) {
    StreamPace pace;
    for (TimelineThread* thread = levels.firstThread(); thread; thread = thread->nextThread) {
        if (!thread->playing || thread->unloaded) continue;
        const int32_t played = thread->streamSound.playedFrame();
        if (played < 0) continue;
        int32_t ahead = played - thread->currentFrame;
        const MovieStream& root = levels.rootMovie();
        if (root.version >= 6) {
            // The unsigned difference cast to int32_t makes an early tick negative, which
            // recordLateness stores as 0.
            recordLateness(state.history, state.dueKnown ? static_cast<int32_t>(now - state.nextFrameDue) : 0);
            const SoundDef& header = thread->streamSound.header();
            const int32_t frameSamples = static_cast<int32_t>(
                std::min<int64_t>(int64_t{header.sampleCount} << soundRateShift(header.format), INT32_MAX));
            ahead += latenessExtraFrames(state.history, root.frameInterval, frameSamples);
        }
        pace.leader = thread;
        pace.frames = std::clamp(ahead, 0, kMaxStreamCatchUp);
        // Only the first qualifying thread leads; later threads are not examined.
        return pace;
    }
    return pace;
}

void framesAdvanced(Levels& levels, StreamSyncState& state, uint32_t now) {
    // A negative frame interval counts as 0.
    state.nextFrameDue = now + static_cast<uint32_t>(std::max(levels.rootMovie().frameInterval, 0));
    state.dueKnown = true;
}

}  // namespace vexa
