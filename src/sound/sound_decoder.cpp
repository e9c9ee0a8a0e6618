/*
 * Picks the decoder class for a compression value, the high nibble of a format byte. Both raw
 * compressions share RawDecoder, and the two Nellymoser values share one factory that is told
 * which one it has.
 */
#include "sound/sound_decoder.h"

#include "sound/adpcm_decoder.h"
#include "sound/codec_decoders.h"
#include "sound/raw_decoder.h"

namespace vexa {

std::unique_ptr<SoundDecoder> makeSoundDecoder(uint8_t compression) {
    switch (compression) {
    case kCompressionRawNative:
    case kCompressionRawLittleEndian:
        return std::make_unique<RawDecoder>();
    case kCompressionAdpcm:
        return std::make_unique<AdpcmDecoder>();
    case kCompressionMp3:
        return makeMp3Decoder();
    case kCompressionNellymoser16k:
    case kCompressionNellymoser:
        return makeNellymoserDecoder(compression == kCompressionNellymoser16k);
    default:
        return nullptr;
    }
}

}  // namespace vexa
