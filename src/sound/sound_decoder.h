// The family of sound decoders: each turns one compression into samples in the format
// soundDecodedFormat gives (8-bit samples as 0..255, 16-bit samples signed; stereo
// interleaved left, right). A channel gets its own decoder when it starts.
#pragma once

#include <cstdint>
#include <memory>

#include "sound/sound_format.h"

namespace vexa {

class SoundDecoder {
public:
    virtual ~SoundDecoder() = default;
    // Starts over at the first sample of the sound (fromStart), or goes on with the next
    // block of a stream, keeping what the decoder holds from the blocks before.
    virtual void reset(const SoundDef& sound, bool fromStart) = 0;
    // Produces up to count samples (per channel) into destination, or skips them when it
    // is null. Returns how many there were; fewer when the data ends.
    virtual int32_t read(int16_t* destination, int32_t count) = 0;
};

// A new decoder for the compression; null for one that has none.
std::unique_ptr<SoundDecoder> makeSoundDecoder(uint8_t compression);

}  // namespace vexa
