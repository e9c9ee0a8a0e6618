#include "sound/sound_decoder.h"

#include "sound/adpcm_decoder.h"
#include "sound/raw_decoder.h"

namespace vexa {

std::unique_ptr<SoundDecoder> makeSoundDecoder(uint8_t compression) {
    switch (compression) {
    case kCompressionRawNative:
    case kCompressionRawLittleEndian:
        return std::make_unique<RawDecoder>();
    case kCompressionAdpcm:
        return std::make_unique<AdpcmDecoder>();
    default:
        // Later: MP3 (2) and Nellymoser (5, 6) through libavcodec.
        return nullptr;
    }
}

}  // namespace vexa
