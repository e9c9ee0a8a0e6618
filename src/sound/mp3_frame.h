// MPEG audio layer III frame headers: the length and sample count of a frame, and the
// search for the next frame in data that may hold other bytes between frames.
#pragma once

#include <cstdint>

namespace vexa {

struct Mp3FrameHeader {
    int32_t length = 0;    // bytes, header included
    int32_t samples = 0;   // per channel
    int32_t rate = 0;      // Hz
    int32_t channels = 0;
};

// Reads the 4-byte header at data; false when it is not a layer III header.
bool parseMp3FrameHeader(const uint8_t* data, int32_t available, Mp3FrameHeader& header);

// The position of the first frame at or after from whose whole length is there and
// which ends the data (or is followed by an ID3 version 1 tag), or is followed by another
// header within a few bytes: a lone sync word inside other bytes is not taken for a
// frame. -1 when there is none.
int32_t findMp3Frame(const uint8_t* data, int32_t length, int32_t from, Mp3FrameHeader& header);

}  // namespace vexa
