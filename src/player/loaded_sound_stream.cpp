/*
 * Holds the MP3 file a Sound object is loading as it arrives and hands it to its reader one frame
 * at a time. arrived appends bytes; framesStart skips an ID3v2 tag; nextFrame finds frames but,
 * until the file is complete, refuses one that has not fully arrived. fetchBlock walks readPos_
 * through those frames, first skipping framesToSkip_ of them, and when data runs out before the
 * end it waits the player's sound buffer time before trying again.
 */
#include "player/loaded_sound_stream.h"

#include <algorithm>

#include "player/player.h"
#include "sound/mp3_file.h"
#include "sound/sound_format.h"

namespace vexa {

// file is the whole file so far: only bytes past those already held are appended, and at most
// INT32_MAX are kept so sizes fit the int32_t offsets used below.
void LoadedSoundStream::arrived(std::string_view file, bool complete) {
    const size_t limit = std::min<size_t>(file.size(), INT32_MAX);
    if (limit > bytes_.size()) bytes_.insert(bytes_.end(), file.begin() + bytes_.size(), file.begin() + limit);
    complete_ |= complete;
}

// -1 while not yet known; a tag longer than what is held means waiting, or, once complete, a start
// at the end so no frame is found.
int32_t LoadedSoundStream::framesStart() const {
    const int32_t size = static_cast<int32_t>(bytes_.size());
    // Fewer than 10 bytes may still turn out to begin a tag.
    if (size < 10 && !complete_) return -1;
    const int64_t tag = id3v2TagLength(bytes_.data(), size);
    if (tag > size) return complete_ ? size : -1;
    return static_cast<int32_t>(tag);
}

// The offset of the first frame at or after from, with frame filled in, or -1.
int32_t LoadedSoundStream::nextFrame(int32_t from, Mp3FrameHeader& frame) const {
    const int32_t size = static_cast<int32_t>(bytes_.size());
    if (from < 0) return -1;
    if (!complete_) {
        // The frame that begins here may still be arriving: a search past it could take
        // a sync word inside its data for a frame.
        if (size - from < 4) return -1;
        if (parseMp3FrameHeader(bytes_.data() + from, size - from, frame) && frame.length > size - from) return -1;
    }
    return findMp3Frame(bytes_.data(), size, from, frame);
}

bool LoadedSoundStream::header(SoundDef& header) const {
    Mp3FrameHeader frame;
    if (nextFrame(framesStart(), frame) < 0) return false;
    header = SoundDef{};
    header.format = mp3SoundFormat(frame);
    header.sampleCount = static_cast<uint32_t>(frame.samples);
    return true;
}

// After running dry, the reader waits soundBufferTime seconds from starvedAt_ (5 gives 5000 ms);
// the unsigned subtraction stays right when milliseconds wraps.
StreamFetch LoadedSoundStream::fetchBlock(StreamBlock& block) {
    const uint32_t now = player_.milliseconds();
    if (waiting_) {
        const int64_t bufferMs = int64_t{std::max(player_.soundBufferTime, 0)} * 1000;
        if (static_cast<int32_t>(now - starvedAt_) < bufferMs) return StreamFetch::Waiting;
        waiting_ = false;
    }
    if (readPos_ < 0) readPos_ = framesStart();
    Mp3FrameHeader frame;
    int32_t at = nextFrame(readPos_, frame);
    for (; at >= 0 && framesToSkip_ > 0; at = nextFrame(readPos_, frame)) {
        readPos_ = at + frame.length;
        --framesToSkip_;
        skippedSamples += int64_t{frame.samples} << soundRateShift(mp3SoundFormat(frame));
    }
    if (at < 0) {
        if (complete_) return StreamFetch::Finished;
        waiting_ = true;
        starvedAt_ = now;
        return StreamFetch::Waiting;
    }
    readPos_ = at + frame.length;
    // block points into block_, so its data stays valid only until the next fetch.
    block_.assign(bytes_.begin() + at, bytes_.begin() + readPos_);
    block = StreamBlock{};
    block.sound.format = mp3SoundFormat(frame);
    block.sound.sampleCount = static_cast<uint32_t>(frame.samples);
    block.sound.data = block_.data();
    block.sound.length = static_cast<int32_t>(block_.size());
    block.sampleCount = frame.samples;
    return StreamFetch::Block;
}

}  // namespace vexa
