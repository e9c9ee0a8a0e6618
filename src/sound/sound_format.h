// The sound format byte shared by sound characters and stream headers, and the plain
// description of a sound that the decoders play: format, sample count and data in place.
#pragma once

#include <cstdint>

namespace vexa {

// Compression values of the format byte's high nibble.
enum SoundCompression : uint8_t {
    kCompressionRawNative = 0,
    kCompressionAdpcm = 1,
    kCompressionMp3 = 2,
    kCompressionRawLittleEndian = 3,
    kCompressionNellymoser16k = 5,
    kCompressionNellymoser = 6,
};

// 44.1 kHz, 16-bit, stereo: the format the mixer writes by default.
constexpr uint8_t kOutputFormat44kStereo16 = (3 << 2) | 0x02 | 0x01;

inline uint8_t soundCompression(uint8_t format) { return format >> 4; }
// Rate index 0..3: 5512, 11025, 22050, 44100 Hz.
inline int32_t soundRateIndex(uint8_t format) { return (format >> 2) & 3; }
// Converts a count at the sound's rate to the 44.1 kHz time base (left shift).
inline int32_t soundRateShift(uint8_t format) { return 3 - soundRateIndex(format); }
inline bool soundIs16Bit(uint8_t format) { return (format & 0x02) != 0; }
inline bool soundIsStereo(uint8_t format) { return (format & 0x01) != 0; }
inline int32_t soundChannelCount(uint8_t format) { return soundIsStereo(format) ? 2 : 1; }
// Silence of a sample in the format: 128 for unsigned 8-bit samples, else 0.
inline int16_t soundSilence(uint8_t format) { return soundIs16Bit(format) ? 0 : 128; }

// The format of the samples a decoder produces: the compressed formats always give
// 16-bit samples, whatever bit 1 says.
inline uint8_t soundDecodedFormat(uint8_t format) {
    const uint8_t compression = soundCompression(format);
    return compression == 0 || compression == 3 ? format : static_cast<uint8_t>(format | 0x02);
}

// Compression values a sound character may carry (4 and above 6 are refused).
inline bool soundCompressionAccepted(uint8_t compression) {
    return compression <= 3 || compression == 5 || compression == 6;
}

// A sound to decode: the bytes stay where they are (in the movie buffer).
struct SoundDef {
    uint8_t format = 0;
    uint32_t sampleCount = 0;   // samples per channel at the sound's rate
    const uint8_t* data = nullptr;
    int32_t length = 0;         // bytes at data
    int32_t seekSamples = 0;    // MP3 only

    bool sameSound(const SoundDef& other) const { return data == other.data && format == other.format; }
};

}  // namespace vexa
