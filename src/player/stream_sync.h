// Streaming sound leads the timeline: how many frames a tick advances when a timeline
// plays a stream.
#pragma once

#include <cstdint>

namespace vexa {

class Levels;

// The most frames one tick catches up, so that a stream far ahead never freezes the
// player in one long tick.
constexpr int32_t kMaxStreamCatchUp = 30;

// The frames the tick advances: the stream's played frame less the timeline's current
// frame for the first timeline whose stream plays and has data (0: the timeline waits
// for its sound), at most kMaxStreamCatchUp; 1 when no stream leads.
// Later: the lateness history of movies of version 6 and later, and holding back other
// timelines whose own stream is behind.
int32_t streamFramesDue(Levels& levels);

}  // namespace vexa
