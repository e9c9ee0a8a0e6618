// Uncompressed samples: unsigned 8-bit or signed little-endian 16-bit, mono or stereo.
#pragma once

#include "sound/sound_decoder.h"

namespace vexa {

class RawDecoder : public SoundDecoder {
public:
    void reset(const SoundDef& sound, bool fromStart) override;
    int32_t read(int16_t* destination, int32_t count) override;

private:
    SoundDef sound_;
    int32_t bytesPerSample_ = 1;
    int64_t position_ = 0;  // samples
};

}  // namespace vexa
