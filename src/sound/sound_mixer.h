// The mixer: up to 8 event channels, each decoded, brought to the output format,
// shaped by its envelope and summed with saturation into one output buffer at a time.
// Whoever owns the output (a device, or the headless host's file) asks for buffers.
// Later: streaming sound channels, sound transforms, completions for the Sound object,
// the lock and timer that an audio device thread needs, a benchmark of buffer fills.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "sound/sample_conversion.h"
#include "sound/sound_decoder.h"
#include "sound/sound_format.h"
#include "sound/sound_info.h"

namespace vexa {

constexpr int32_t kMaxSoundChannels = 8;
constexpr int32_t kOutputBufferBytes = 8192;

struct SoundChannel {
    SoundDef sound;
    const void* owner = nullptr;   // the timeline that started it
    const void* source = nullptr;  // the movie whose bytes it plays
    std::unique_ptr<SoundDecoder> decoder;
    bool done = false;
    int32_t loopsLeft = 0;
    int64_t startSample = 0;       // in the sound's own rate
    int64_t endSample = 0;
    int64_t position = 0;
    int64_t mixedSamples = 0;      // 44.1 kHz time base, for the envelope
    Envelope envelope;
    PreviousSample previous;
};

class SoundMixer {
public:
    explicit SoundMixer(uint8_t outputFormat = kOutputFormat44kStereo16);

    // Starts sound with the start parameters; owner and source tag the channel for the
    // stops below. False when nothing was started (a stop request, a sound already
    // playing with no-multiple, no decoder, all channels busy, an empty section).
    bool start(const SoundDef& sound, const SoundInfo& info, const void* owner, const void* source);
    void stopAll();
    void stopOwner(const void* owner);
    void stopSource(const void* source);
    void stopSound(const SoundDef& sound);

    uint8_t outputFormat() const { return outputFormat_; }
    // Samples per output buffer at the output rate, and in the 44.1 kHz time base.
    int32_t outputSamplesPerBuffer() const { return outputSamples_; }
    int32_t samplesPerBuffer() const { return outputSamples_ << soundRateShift(outputFormat_); }
    int32_t activeChannels() const;

    // Mixes the next buffer into out (outputSamplesPerBuffer samples, interleaved when
    // the output is stereo). Returns whether any channel played.
    bool fillBuffer(int16_t* out);
    // Consecutive fills in which nothing played.
    int32_t emptyFills = 0;

private:
    // Decodes the channel's next buffer into scratch in its own format; returns count.
    int32_t decodeInto(SoundChannel& channel, int16_t* scratch);
    void sweepDone();

    uint8_t outputFormat_;
    int32_t outputSamples_;
    std::vector<std::unique_ptr<SoundChannel>> channels_;  // in start order
    std::vector<int16_t> scratch_[kMaxSoundChannels];
};

}  // namespace vexa
