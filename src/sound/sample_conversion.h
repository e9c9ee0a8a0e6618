// The in-place steps that bring one channel's buffer to the mixer's output: rate by
// factors of two, sample size, channel count; then the volume envelope.
#pragma once

#include <cstdint>

#include "sound/sound_info.h"

namespace vexa {

// The last sample per channel of a channel's previous buffer, in its own format; the
// first midpoint of a rate doubling leans on it.
struct PreviousSample {
    int16_t value[2] = {};
    bool valid = false;
};

// Converts count samples at samples (format `from`) to the format `to`, in place.
// samples must hold room for the converted result. Returns the converted count.
int32_t convertSamples(int16_t* samples, int32_t count, uint8_t from, uint8_t to, const PreviousSample& previous);

// An envelope with its points in position order.
struct Envelope {
    int32_t count = 0;
    EnvelopePoint points[kMaxEnvelopePoints];
};
// The points of info sorted by position (points given out of order are put in order).
Envelope envelopeOf(const SoundInfo& info);

// Applies the envelope to count output samples (format `format`) whose first sample
// lies at position in the 44.1 kHz time base.
void applyEnvelope(int16_t* samples, int32_t count, uint8_t format, const Envelope& envelope, int64_t position);

}  // namespace vexa
