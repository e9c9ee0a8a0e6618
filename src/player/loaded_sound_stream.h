// An MP3 file that plays while it loads: a stream channel of the mixer takes its frames
// one at a time as their bytes arrive. When the output catches up with the bytes, the
// sound waits (silent) for the sound buffer time before it asks again.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "sound/stream_source.h"

namespace vexa {

class Player;

class LoadedSoundStream final : public StreamSource {
public:
    explicit LoadedSoundStream(Player& player) : player_(player) {}

    // The file so far: bytes beyond those already kept are added. complete: no more
    // will come.
    void arrived(std::string_view file, bool complete);
    // The stream's header (format and samples per frame of its first frame); false
    // until the first whole frame is there.
    bool header(SoundDef& header) const;

    // The file's bytes so far.
    std::string_view bytes() const { return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()}; }
    bool complete() const { return complete_; }
    // The first count frames are passed over (as they arrive) before blocks are handed
    // out; their samples count in skippedSamples.
    void skipFrames(int64_t count) { framesToSkip_ = count; }

    StreamFetch fetchBlock(StreamBlock& block) override;

    // The mixer's stream id while it plays, 0 before.
    int32_t channel = 0;
    // 44.1 kHz samples of the frames skipped before it started (a start at an offset).
    int64_t skippedSamples = 0;

private:
    // Where the frames begin, after an ID3 version 2 tag; -1 while the tag is still
    // arriving.
    int32_t framesStart() const;
    // The position of the next whole frame from `from` with its header; -1 when it has
    // not arrived (or, once complete, there is none).
    int32_t nextFrame(int32_t from, struct Mp3FrameHeader& frame) const;

    Player& player_;
    std::vector<uint8_t> bytes_;
    std::vector<uint8_t> block_;  // the frame handed out last, kept while it plays
    int32_t readPos_ = -1;        // the next frame's search start; -1 before the first
    int64_t framesToSkip_ = 0;
    bool complete_ = false;
    bool waiting_ = false;        // the output starved: wait out the buffer time
    uint32_t starvedAt_ = 0;
};

}  // namespace vexa
