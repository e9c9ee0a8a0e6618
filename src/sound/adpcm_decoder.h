// ADPCM of 2 to 5 bits per code: packets of 4096 samples per channel, each starting
// with a raw 16-bit value and a 6-bit step index per channel.
#pragma once

#include "sound/sound_decoder.h"

namespace vexa {

class AdpcmDecoder : public SoundDecoder {
public:
    void reset(const SoundDef& sound, bool fromStart) override;
    int32_t read(int16_t* destination, int32_t count) override;

private:
    // True when n more bits are there (in the accumulator or the data).
    bool haveBits(int64_t n);
    uint32_t readBits(int32_t n);
    // Decodes one sample per channel into out (may be null); false at the input's end.
    bool decodeOne(int16_t* out);
    // Skips whole packets by their bit length; returns the samples skipped.
    int64_t skipPackets(int64_t count);

    SoundDef sound_;
    int32_t channels_ = 1;
    int32_t position_ = 0;      // byte position in the data
    uint32_t accumulator_ = 0;
    int32_t bitCount_ = 0;
    int32_t codeBits_ = 0;      // 0 until the first read
    int64_t sample_ = 0;        // samples produced so far
    int32_t value_[2] = {};
    int32_t index_[2] = {};
};

}  // namespace vexa
