// A timeline's streaming sound: the header its stream-head tag set, and a second reader
// over the timeline's tags that runs ahead of the display and hands the mixer the block
// of each frame.
#pragma once

#include <cstdint>

#include "sound/stream_source.h"

namespace vexa {

struct TimelineThread;
class SoundMixer;

class StreamSound : public StreamSource {
public:
    StreamSound() = default;
    StreamSound(const StreamSound&) = delete;
    StreamSound& operator=(const StreamSound&) = delete;
    // The channel goes with the timeline.
    ~StreamSound() override { stop(); }

    // A stream head: format, samples per frame, latency seek.
    void setHeader(const SoundDef& header) {
        header_ = header;
        hasHeader_ = true;
    }
    // The display path met a stream block (its body from bodyPos to bodyEnd in the
    // movie buffer) of frame `frame`: starts the channel unless there is one.
    void blockShown(TimelineThread& thread, SoundMixer& mixer, int32_t bodyPos, int32_t bodyEnd, int32_t frame);
    // Stops and releases the channel; the next block shown starts a new one.
    void stop();
    // A new movie in the timeline: no channel and no header.
    void reset() {
        stop();
        hasHeader_ = false;
        firstBody_ = -1;
    }
    // The frame the stream has played to, -1 without a playing, fed stream.
    int32_t playedFrame() const;
    // The frame the stream has played to, also while it waits for data; -1 without a
    // playing channel (none, stopped or finished).
    int32_t playPosition() const;
    bool hasChannel() const { return channel_ != 0; }
    const SoundDef& header() const { return header_; }

    StreamFetch fetchBlock(StreamBlock& block) override;

private:
    void readBlock(const uint8_t* bytes, int32_t pos, int32_t end, StreamBlock& block) const;

    TimelineThread* thread_ = nullptr;
    SoundMixer* mixer_ = nullptr;
    SoundDef header_;
    bool hasHeader_ = false;
    int32_t channel_ = 0;    // the mixer's stream id
    bool waiting_ = false;
    bool finished_ = false;
    int32_t frame_ = 0;      // the frame the reader is in
    int32_t readPos_ = 0;    // the reader's next tag
    int32_t firstBody_ = -1; // the block the display met, until it is fetched
};

}  // namespace vexa
