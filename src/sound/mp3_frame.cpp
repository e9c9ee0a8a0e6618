/*
 * Recognises MPEG audio layer III frame headers and finds frames in raw bytes. parseMp3FrameHeader
 * turns one 4-byte header into frame length, samples, rate and channels from the two tables.
 * findMp3Frame scans byte by byte and accepts a header only when its whole frame fits and is
 * confirmed: it reaches the data end, it is followed by a trailing ID3 version 1 tag, or another
 * valid header starts shortly after it.
 */
#include "sound/mp3_frame.h"

namespace vexa {

namespace {

// Kilobits per second by bit-rate index, for MPEG-1 and for MPEG-2 and 2.5.
constexpr int32_t kBitRates[2][15] = {
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};
constexpr int32_t kRates[3] = {44100, 48000, 32000};
// Bytes of other data allowed between a frame and the next header.
constexpr int32_t kSyncSlack = 64;

}  // namespace

bool parseMp3FrameHeader(const uint8_t* data, int32_t available, Mp3FrameHeader& header) {
    // The first 11 bits must all be set (the sync word).
    if (available < 4 || data[0] != 0xFF || (data[1] & 0xE0) != 0xE0) return false;
    const int32_t version = (data[1] >> 3) & 3;  // 0: 2.5, 2: 2, 3: 1
    const int32_t layer = (data[1] >> 1) & 3;    // 1: layer III
    const int32_t bitRateIndex = data[2] >> 4;
    const int32_t rateIndex = (data[2] >> 2) & 3;
    // Rejects version value 1, layers other than III, bit-rate indices 0 and 15 and rate index 3.
    if (version == 1 || layer != 1 || bitRateIndex == 0 || bitRateIndex == 15 || rateIndex == 3) return false;
    const bool mpeg1 = version == 3;
    // MPEG-2 halves the table rate and 2.5 quarters it: rate index 0 gives 44100, 22050 or 11025
    // Hz.
    const int32_t rate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const int32_t bitRate = kBitRates[mpeg1 ? 0 : 1][bitRateIndex] * 1000;
    const int32_t padding = (data[2] >> 1) & 1;
    header.samples = mpeg1 ? 1152 : 576;
    // Example: MPEG-1, 128 kbit/s, 44100 Hz, no padding gives 1152 / 8 = 144, 144 × 128000 =
    // 18432000, and ÷ 44100 = 417 bytes after truncation.
    header.length = header.samples / 8 * bitRate / rate + padding;
    header.rate = rate;
    header.channels = (data[3] >> 6) == 3 ? 1 : 2;
    // A length of 4 or less could not even hold its own header, and it would not move a scan
    // forward.
    return header.length > 4;
}

int32_t findMp3Frame(const uint8_t* data, int32_t length, int32_t from, Mp3FrameHeader& header) {
    // A negative start is read as 0; a header needs 4 bytes, so the scan stops 4 bytes before the
    // end.
    for (int32_t at = from < 0 ? 0 : from; at + 4 <= length; ++at) {
        if (data[at] != 0xFF || !parseMp3FrameHeader(data + at, length - at, header)) continue;
        if (header.length > length - at) continue;
        const int32_t next = at + header.length;
        // A frame ending within 4 bytes of the data end has no room for a following header, so it
        // is taken as the last frame.
        if (next + 4 > length) return at;
        // The last frame may be followed by an ID3 version 1 tag.
        if (length - next == 128 && data[next] == 'T' && data[next + 1] == 'A' && data[next + 2] == 'G') return at;
        // Looks up to kSyncSlack bytes past the frame's end for any valid header. If none turns
        // up, this position is rejected and the outer scan goes on one byte later.
        for (int32_t after = next; after + 4 <= length && after <= next + kSyncSlack; ++after) {
            Mp3FrameHeader following;
            if (parseMp3FrameHeader(data + after, length - after, following)) return at;
        }
    }
    return -1;
}

}  // namespace vexa
