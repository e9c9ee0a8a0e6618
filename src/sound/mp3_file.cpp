/*
 * Finds the MP3 frames in a file's bytes and describes them as a SoundDef that points into those
 * bytes, with no copy. describeMp3File skips any ID3 version 2 tag measured by id3v2TagLength and
 * takes the first frame findMp3Frame accepts for the format byte. It then walks from frame to
 * frame to add up the sample count.
 */
#include "sound/mp3_file.h"

namespace vexa {

int64_t id3v2TagLength(const uint8_t* data, int32_t length) {
    if (length < 10 || data[0] != 'I' || data[1] != 'D' || data[2] != '3') return 0;
    int64_t size = 0;
    // The four size bytes hold 7 bits each and a set top bit gives 0. Example: size bytes 00 00 02
    // 01 give (2 << 7) | 1 = 257, plus the 10 header bytes, so 267.
    for (int i = 6; i < 10; ++i) {
        if (data[i] & 0x80) return 0;
        size = (size << 7) | data[i];
    }
    size += 10;
    if (data[5] & 0x10) size += 10;  // a footer follows the tag
    return size;
}

namespace {

int32_t id3v2Length(const uint8_t* data, int32_t length) {
    const int64_t tag = id3v2TagLength(data, length);
    // Clamped so that the search start never lies past the data, even for a tag that claims more
    // bytes than there are.
    return tag > length ? length : static_cast<int32_t>(tag);
}

// 32000 Hz and above map to index 3 (44100), 16000 to 31999 to index 2 (22050), anything lower to
// index 1 (11025); for example 24000 gives 2.
uint8_t rateIndexOf(int32_t rate) {
    if (rate >= 32000) return 3;
    if (rate >= 16000) return 2;
    return 1;
}

}  // namespace

uint8_t mp3SoundFormat(const Mp3FrameHeader& frame) {
    return static_cast<uint8_t>((kCompressionMp3 << 4) | (rateIndexOf(frame.rate) << 2) | 0x02 |
                                (frame.channels == 2 ? 0x01 : 0x00));
}

bool describeMp3File(const uint8_t* data, int32_t length, SoundDef& sound) {
    if (!data || length <= 0) return false;
    const int32_t start = id3v2Length(data, length);
    Mp3FrameHeader header;
    const int32_t first = findMp3Frame(data, length, start, header);
    if (first < 0) return false;
    sound = SoundDef{};
    sound.format = mp3SoundFormat(header);
    sound.data = data + first;
    sound.length = length - first;
    int64_t samples = 0;
    // header is overwritten by each find, so at + header.length is the end of the frame just
    // found; the walk stops when findMp3Frame returns -1.
    for (int32_t at = first; at >= 0; at = findMp3Frame(data, length, at + header.length, header)) {
        samples += header.samples;
    }
    // Saturates rather than wrapping when the total passes the 32-bit field.
    sound.sampleCount = static_cast<uint32_t>(samples > UINT32_MAX ? UINT32_MAX : samples);
    return true;
}

}  // namespace vexa
