// An MP3 file as a sound: its frames after any ID3 version 2 tag, the format byte of its
// first frame and the samples of all its frames.
#pragma once

#include <cstdint>

#include "sound/mp3_frame.h"
#include "sound/sound_format.h"

namespace vexa {

// Describes the file's frames as an MP3 sound over the bytes in place; false when no
// frame is found. Rates outside 11025, 22050 and 44100 Hz play at the nearest of them.
bool describeMp3File(const uint8_t* data, int32_t length, SoundDef& sound);

// The format byte of MP3 sound like this frame: its rate (the nearest of 11025, 22050
// and 44100 Hz) and channels, 16-bit.
uint8_t mp3SoundFormat(const Mp3FrameHeader& frame);

// The bytes an ID3 version 2 tag at the start takes (header, body and footer), also
// past the bytes there; 0 without one (also when fewer than its 10 header bytes are there).
int64_t id3v2TagLength(const uint8_t* data, int32_t length);

}  // namespace vexa
