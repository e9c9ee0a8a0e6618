// Test data made with the codec kit's encoders: MP3 (LAME when the kit has it) and
// Nellymoser, from signed 16-bit samples.
#pragma once

#include <cstdint>
#include <vector>

namespace vexa::test {

struct EncodedSound {
    std::vector<uint8_t> data;   // MP3 frames back to back, or 64-byte Nellymoser blocks
    int32_t delay = 0;           // samples the encoder put before the first input sample
    std::vector<int32_t> frameOffsets;  // where each MP3 frame starts in data
};

// samples interleaved when channels is 2; empty data when the kit has no such encoder.
EncodedSound encodeMp3(const std::vector<int16_t>& samples, int32_t rate, int32_t channels, int32_t bitRate = 128000);
EncodedSound encodeNellymoser(const std::vector<int16_t>& samples, int32_t rate);

// A mix of two tones at the rate, amplitude about 12000: a signal the codecs keep well.
std::vector<int16_t> twoTones(int32_t count, int32_t rate, int32_t channels = 1);

// The root mean square of a - b over the overlap, as a share of the root mean square of b.
double relativeError(const std::vector<int16_t>& a, const std::vector<int16_t>& b);

}  // namespace vexa::test
