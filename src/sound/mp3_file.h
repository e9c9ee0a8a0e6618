// An MP3 file as a sound: its frames after any ID3 version 2 tag, the format byte of its
// first frame and the samples of all its frames.
#pragma once

#include <cstdint>

#include "sound/sound_format.h"

namespace vexa {

// Describes the file's frames as an MP3 sound over the bytes in place; false when no
// frame is found. Rates outside 11025, 22050 and 44100 Hz play at the nearest of them.
bool describeMp3File(const uint8_t* data, int32_t length, SoundDef& sound);

}  // namespace vexa
