// The mixer: up to 8 event channels, each decoded, brought to the output format,
// shaped by its envelope and summed with saturation into one output buffer at a time.
// Whoever owns the output (a device, or the headless host's file) asks for buffers.
// Streaming channels pull their blocks from a StreamSource and count the samples the
// output has played, so that the timeline can follow them. The mixer is used from one
// thread: the host fills buffers where the engine runs and reports what has played.
// Channels started for a Sound object report their end as completions the player
// collects; the owner's sound transform shapes each channel's samples.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "sound/sample_conversion.h"
#include "sound/sound_decoder.h"
#include "sound/sound_format.h"
#include "sound/sound_info.h"
#include "sound/sound_transform.h"
#include "sound/stream_source.h"

namespace vexa {

constexpr int32_t kMaxSoundChannels = 8;
constexpr int32_t kOutputBufferBytes = 8192;

struct SoundChannel {
    SoundDef sound;
    const void* owner = nullptr;   // the timeline that started it
    const void* source = nullptr;  // the movie whose bytes it plays
    int32_t completion = 0;        // the Sound object to tell of the end, 0 for none
    std::unique_ptr<SoundDecoder> decoder;
    bool done = false;
    int32_t loopsLeft = 0;
    int64_t startSample = 0;       // in the sound's own rate
    int64_t endSample = 0;
    int64_t position = 0;
    int64_t mixedSamples = 0;      // 44.1 kHz time base, for the envelope
    Envelope envelope;
    PreviousSample previous;

    // Streams only.
    StreamSource* stream = nullptr;
    int32_t id = 0;
    int32_t samplesPerFrame = 0;   // at the stream's rate
    int64_t blockLeft = 0;         // samples of the current block (or silence) to play
    bool silence = false;          // the current "block" is silence
    bool starving = false;         // waiting for data: nothing counts as played
    bool seekPending = true;       // MP3: the first block with samples drops its seek
    bool firstBlock = true;
    bool firstBuffer = true;       // fades in
    int64_t played = 0;            // 44.1 kHz samples in buffers played to their end
    struct Contribution {
        int64_t buffer;            // the output buffer's number
        int32_t samples;           // 44.1 kHz samples the stream counted in it
    };
    std::deque<Contribution> contributions;
};

class SoundMixer {
public:
    explicit SoundMixer(uint8_t outputFormat = kOutputFormat44kStereo16);

    // Starts sound with the start parameters; owner and source tag the channel for the
    // stops below. False when nothing was started (a stop request, a sound already
    // playing with no-multiple, no decoder, all channels busy, an empty section).
    // completion: a Sound object's number, reported by takeCompletions when the channel
    // ends by itself.
    bool start(const SoundDef& sound, const SoundInfo& info, const void* owner, const void* source,
               int32_t completion = 0);
    // The owner is going: its channels play on without its transform.
    void forgetOwner(const void* owner);
    // Stops the owner's channels that play sound.
    void stopOwnerSound(const void* owner, const SoundDef& sound);
    // The position, in samples at the sound's rate from its start, of the newest
    // channel started for the completion number; -1 when none plays.
    int64_t completionPosition(int32_t completion) const;
    // The completions since the last call, oldest first (at most 16 are kept).
    std::vector<int32_t> takeCompletions();
    // Where channels with an owner find their transform; none: no transforms.
    const SoundTransformSource* transforms = nullptr;
    void stopAll();
    void stopOwner(const void* owner);
    void stopSource(const void* source);
    void stopSound(const SoundDef& sound);

    // Starts a stream channel whose first block is the next the source gives, as if
    // startFrame frames had played. Returns its id, 0 when nothing started. completion:
    // as for start, reported when the source has no more blocks.
    int32_t startStream(const SoundDef& header, StreamSource& source, int32_t startFrame, const void* owner,
                        const void* movie, int32_t completion = 0);
    void stopStream(int32_t id);
    // The frame a stream has played to: (played + samples per frame / 2) / samples per
    // frame; -1 when the stream is not playing or is waiting for data.
    int32_t streamFrame(int32_t id) const;
    // The same position also while the stream waits for data (it then stands still);
    // -1 when the stream is not playing (stopped or finished).
    int32_t streamPosition(int32_t id) const;
    // The 44.1 kHz samples a stream has played, counting the buffer playing now as far as
    // the output has come into it; -1 when the stream is not playing.
    int64_t streamPlayedSamples(int32_t id) const;
    // The output has played this many 44.1 kHz samples in all since the mixer was made.
    void outputPlayed(int64_t samples);

    uint8_t outputFormat() const { return outputFormat_; }
    // Samples per output buffer at the output rate, and in the 44.1 kHz time base.
    int32_t outputSamplesPerBuffer() const { return outputSamples_; }
    int32_t samplesPerBuffer() const { return outputSamples_ << soundRateShift(outputFormat_); }
    int32_t activeChannels() const;

    // Mixes the next buffer into out (outputSamplesPerBuffer samples, interleaved when
    // the output is stereo). Returns whether any channel played.
    bool fillBuffer(int16_t* out);
    // Consecutive fills in which nothing played: the window closes its device when
    // they outnumber its buffers.
    int32_t emptyFills = 0;

private:
    // Decodes the channel's next buffer into scratch in its own format; returns count.
    int32_t decodeInto(SoundChannel& channel, int16_t* scratch);
    // The same for a stream: blocks as the source gives them, silence for frames without
    // one and while it waits. counted: the samples that count as played.
    int32_t decodeStream(SoundChannel& channel, int16_t* scratch, int32_t& counted);
    const SoundChannel* findStream(int32_t id) const;
    Envelope fadeIn() const;
    void sweepDone();
    // A channel of a Sound object ended by itself: the object hears of it.
    void queueCompletion(const SoundChannel& channel);

    uint8_t outputFormat_;
    int32_t outputSamples_;
    std::vector<std::unique_ptr<SoundChannel>> channels_;  // in start order
    std::vector<int16_t> scratch_[kMaxSoundChannels];
    std::vector<int32_t> completions_;
    int64_t buffersFilled_ = 0;
    int64_t outputPlayed_ = 0;
    int32_t nextStreamId_ = 1;
};

}  // namespace vexa
