// The decoders that the codec kit (libavcodec) does the work for: MP3 and Nellymoser.
// This pair of files is the only place that sees the kit.
#pragma once

#include <memory>

#include "sound/sound_decoder.h"

namespace vexa {

std::unique_ptr<SoundDecoder> makeMp3Decoder();
// sixteenKilohertz: the compression whose data is always coded at 16 kHz; its samples
// are brought to the rate of the format byte.
std::unique_ptr<SoundDecoder> makeNellymoserDecoder(bool sixteenKilohertz);

}  // namespace vexa
