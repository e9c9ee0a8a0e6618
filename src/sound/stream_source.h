// What a streaming channel asks of the timeline it plays for: the block of the next
// frame, read ahead of the display.
#pragma once

#include <cstdint>

#include "sound/sound_format.h"

namespace vexa {

enum class StreamFetch {
    Block,     // block holds the frame's sound
    Empty,     // a frame without a block: a frame's worth of silence
    Waiting,   // the next frame has not arrived yet
    Finished,  // the timeline's tags end here
};

struct StreamBlock {
    SoundDef sound;           // the block's data in the stream's format
    int32_t sampleCount = 0;  // at the stream's rate
    int32_t seek = 0;         // MP3: samples to drop before the block's first one
};

class StreamSource {
public:
    virtual ~StreamSource() = default;
    virtual StreamFetch fetchBlock(StreamBlock& block) = 0;
};

}  // namespace vexa
