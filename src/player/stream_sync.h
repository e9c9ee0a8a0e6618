// Streaming sound leads the timeline: how many frames a tick advances when a timeline
// plays a stream, and which timeline's stream sets that pace.
#pragma once

#include <cstdint>

namespace vexa {

class Levels;
struct TimelineThread;

// The most frames one tick catches up, so that a stream far ahead never freezes the
// player in one long tick.
constexpr int32_t kMaxStreamCatchUp = 30;
constexpr int32_t kLatenessEntries = 5;

// How late (now less the time the frame was due, in ms) the last ticks ran, in a ring.
// Movies of version 6 and later let a steadily late display run ahead of the sound it
// would otherwise trail.
struct LatenessHistory {
    int32_t entries[kLatenessEntries] = {};
    int32_t next = 0;
};

// Keeps a tick's lateness; a tick that came early counts as on time.
void recordLateness(LatenessHistory& history, int32_t lateness);
// The frames a late display adds: with l the mean of the 4 smallest entries, when
// 10 < l < 1000 ms, (l + 1.5 frame intervals) / the stream's frame duration. Otherwise
// 0, and the history starts again when its largest entry is at least 1 ms.
// streamFrameSamples: the stream's samples per frame at 44.1 kHz.
int32_t latenessExtraFrames(LatenessHistory& history, int32_t frameInterval, int32_t streamFrameSamples);

// The player's side of the pace: the history and when the next frame is due.
struct StreamSyncState {
    LatenessHistory history;
    uint32_t nextFrameDue = 0;
    bool dueKnown = false;
};

struct StreamPace {
    TimelineThread* leader = nullptr;  // whose stream sets the pace; none: 1 frame
    int32_t frames = 1;                // 0: the leader waits for its sound
};

// The pace of this tick (now on the host's clock): the first playing timeline whose
// stream plays and has data leads, and the tick advances its stream's played frame less
// its current frame, plus the late display's extra frames in movies of version 6 and
// later (at most kMaxStreamCatchUp). 1 frame when no stream leads.
StreamPace streamPace(Levels& levels, StreamSyncState& state, uint32_t now);
// Frames advance in this tick: the next one is due a frame interval from now.
void framesAdvanced(Levels& levels, StreamSyncState& state, uint32_t now);

}  // namespace vexa
