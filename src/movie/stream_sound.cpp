/*
 * Feeds a timeline's streaming sound to the mixer. blockShown starts a channel when the display
 * path first meets a stream block, and records that block and the tag after it. The mixer then
 * pulls data through fetchBlock: each call returns the block the display met, then walks the tags
 * ahead one frame at a time and yields that frame's block. readBlock fills a StreamBlock from the
 * block's bytes according to the header's compression, and stop releases the channel so that a
 * later blockShown can start a fresh one.
 */
#include "movie/stream_sound.h"

#include <algorithm>

#include "movie/levels.h"
#include "movie/movie_stream.h"
#include "movie/tag_codes.h"
#include "movie/timeline_thread.h"
#include "sound/sound_mixer.h"

namespace vexa {

void StreamSound::blockShown(TimelineThread& thread, SoundMixer& mixer, int32_t bodyPos, int32_t bodyEnd,
                             int32_t frame) {
    // Nothing starts while a channel exists, before any stream head, or for a compression that is
    // not accepted.
    if (channel_ || !hasHeader_ || !soundCompressionAccepted(soundCompression(header_.format))) return;
    thread_ = &thread;
    mixer_ = &mixer;
    frame_ = frame;
    firstBody_ = bodyPos;
    // The reader goes on after the block the display met; that block itself is handed over first,
    // through firstBody_.
    readPos_ = bodyEnd;
    finished_ = false;
    // The main movie's stream first gathers the buffer time's worth of frames.
    waiting_ = thread.isMainTimeline();
    channel_ = mixer.startStream(header_, *this, frame, thread.clip, thread.stream);
}

void StreamSound::stop() {
    if (mixer_ && channel_) mixer_->stopStream(channel_);
    channel_ = 0;
}

int32_t StreamSound::playedFrame() const { return mixer_ && channel_ ? mixer_->streamFrame(channel_) : -1; }

int32_t StreamSound::playPosition() const { return mixer_ && channel_ ? mixer_->streamPosition(channel_) : -1; }

void StreamSound::readBlock(const uint8_t* bytes, int32_t pos, int32_t end, StreamBlock& block) const {
    block = StreamBlock{};
    block.sound = header_;
    const uint8_t compression = soundCompression(header_.format);
    if (compression == kCompressionMp3) {
        // A sample count and a seek, then the frames.
        if (end - pos >= 4) {
            // Two little-endian 16-bit values: the sample count, then a signed seek. A body
            // shorter than four bytes leaves both at zero.
            block.sampleCount = bytes[pos] | (bytes[pos + 1] << 8);
            block.seek = static_cast<int16_t>(bytes[pos + 2] | (bytes[pos + 3] << 8));
        }
        pos = std::min(pos + 4, end);
    } else if (compression >= kCompressionNellymoser16k) {
        // The count is four times the body length, so a 64-byte body gives 256.
        block.sampleCount = (end - pos) * 4;
    } else {
        block.sampleCount = static_cast<int32_t>(header_.sampleCount);
    }
    block.sound.data = bytes + pos;
    // The length is clamped at zero, so a body whose end lies before its start yields no data.
    block.sound.length = std::max(0, end - pos);
}

StreamFetch StreamSound::fetchBlock(StreamBlock& block) {
    MovieStream* stream = thread_ ? thread_->stream : nullptr;
    if (finished_ || !stream || !stream->buffer()) return StreamFetch::Finished;
    if (waiting_ && !stream->complete()) {
        // The wait is soundBufferTime seconds, or 5 without levels, converted to frames. For
        // example, 5000 ms over a frameInterval of 83 needs 60 frames past frame_ before anything
        // is fed; an interval below 1 falls back to 100 frames.
        const int32_t bufferMs = (stream->levels ? stream->levels->soundBufferTime : 5) * 1000;
        const int32_t needed = stream->frameInterval >= 1 ? bufferMs / stream->frameInterval : 100;
        if (stream->lastLoadedFrame < frame_ + needed) return StreamFetch::Waiting;
    }
    waiting_ = false;
    const int32_t listEnd = thread_->tagListEnd();
    TagReader walk = stream->readerAt(readPos_);
    walk.limit = listEnd;
    const int32_t available = std::min(stream->received, listEnd);
    bool found = false;
    if (firstBody_ >= 0) {
        // The block the display met comes first.
        readBlock(stream->buffer(), firstBody_, readPos_, block);
        firstBody_ = -1;
        found = true;
    }
    for (;;) {
        const int32_t code = walk.nextTagHeader(available);
        // Data for the next tag has not arrived yet but the list goes on, so the stream waits. A
        // block already found is still handed over.
        if (code == kTagNotYet && available < listEnd) {
            waiting_ = true;
            return found ? StreamFetch::Block : StreamFetch::Waiting;
        }
        // A failed header or the end tag ends the stream for good, because finished_ makes every
        // later call return Finished.
        if (code < 0 || code == tagEnd) {
            finished_ = true;
            return found ? StreamFetch::Block : StreamFetch::Finished;
        }
        const int32_t next = walk.tagEnd;
        // A show-frame tag closes the reader's frame: each call covers at most one frame, and
        // Empty means that frame had no block.
        if (code == tagShowFrame) {
            readPos_ = next;
            ++frame_;
            return found ? StreamFetch::Block : StreamFetch::Empty;
        }
        // A later block in the same frame overwrites block, including the one the display met.
        if (code == tagStreamBlock) {
            readBlock(stream->buffer(), walk.pos, next, block);
            found = true;
        }
        walk.pos = next;
        readPos_ = next;
    }
}

}  // namespace vexa
