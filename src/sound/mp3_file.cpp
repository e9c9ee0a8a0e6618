#include "sound/mp3_file.h"

#include "sound/mp3_frame.h"

namespace vexa {

namespace {

// The bytes an ID3 version 2 tag at the start takes (header, body and footer), or 0.
int32_t id3v2Length(const uint8_t* data, int32_t length) {
    if (length < 10 || data[0] != 'I' || data[1] != 'D' || data[2] != '3') return 0;
    int64_t size = 0;
    for (int i = 6; i < 10; ++i) {
        if (data[i] & 0x80) return 0;
        size = (size << 7) | data[i];
    }
    size += 10;
    if (data[5] & 0x10) size += 10;  // a footer follows the tag
    return size > length ? length : static_cast<int32_t>(size);
}

uint8_t rateIndexOf(int32_t rate) {
    if (rate >= 32000) return 3;
    if (rate >= 16000) return 2;
    return 1;
}

}  // namespace

bool describeMp3File(const uint8_t* data, int32_t length, SoundDef& sound) {
    if (!data || length <= 0) return false;
    const int32_t start = id3v2Length(data, length);
    Mp3FrameHeader header;
    const int32_t first = findMp3Frame(data, length, start, header);
    if (first < 0) return false;
    sound = SoundDef{};
    sound.format = static_cast<uint8_t>((kCompressionMp3 << 4) | (rateIndexOf(header.rate) << 2) | 0x02 |
                                        (header.channels == 2 ? 0x01 : 0x00));
    sound.data = data + first;
    sound.length = length - first;
    int64_t samples = 0;
    for (int32_t at = first; at >= 0; at = findMp3Frame(data, length, at + header.length, header)) {
        samples += header.samples;
    }
    sound.sampleCount = static_cast<uint32_t>(samples > UINT32_MAX ? UINT32_MAX : samples);
    return true;
}

}  // namespace vexa
