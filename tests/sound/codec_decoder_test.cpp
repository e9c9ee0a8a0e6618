// MP3 and Nellymoser through the codec kit, on data the kit's encoders made from two
// tones: close to the input (relative RMS error below the stated bounds), seek samples
// dropped, skipping by frame headers, other bytes between frames, short data.
#include <gtest/gtest.h>

#include <vector>

#include "sound/mp3_frame.h"
#include "sound/sound_decoder.h"
#include "support/codec_encoders.h"
#include "support/sound_tags.h"

namespace vexa {
namespace {

using test::soundFormat;

// The relative RMS error allowed: MP3 at 128 kbit/s keeps two tones within 8% (about
// 5% measured), Nellymoser within 10% (about 2.5% measured).
constexpr double kMp3Tolerance = 0.08;
constexpr double kNellymoserTolerance = 0.10;

std::vector<int16_t> decodeAll(const SoundDef& sound, int32_t skip = 0, int32_t limit = 1 << 22) {
    std::unique_ptr<SoundDecoder> decoder = makeSoundDecoder(soundCompression(sound.format));
    if (!decoder) return {};
    decoder->reset(sound, true);
    if (skip > 0) {
        EXPECT_EQ(decoder->read(nullptr, skip), skip);
    }
    const int32_t channels = soundChannelCount(sound.format);
    std::vector<int16_t> out(size_t(limit) * channels);
    out.resize(size_t(decoder->read(out.data(), limit)) * channels);
    return out;
}

SoundDef mp3Sound(const test::EncodedSound& encoded, uint8_t format) {
    SoundDef sound = test::soundOver(format, encoded.data);
    sound.seekSamples = encoded.delay;
    return sound;
}

TEST(Mp3FrameHeader, LengthSamplesRateAndChannelsOfEachVersion) {
    struct Case {
        uint8_t bytes[4];
        int32_t length, samples, rate, channels;
    };
    const Case cases[] = {
        {{0xFF, 0xFB, 0x90, 0x00}, 417, 1152, 44100, 2},  // MPEG-1, 128 kbit/s
        {{0xFF, 0xFB, 0x92, 0xC0}, 418, 1152, 44100, 1},  // the same, padded, mono
        {{0xFF, 0xF3, 0x80, 0xC0}, 208, 576, 22050, 1},   // MPEG-2, 64 kbit/s
        {{0xFF, 0xE3, 0x80, 0x00}, 417, 576, 11025, 2},   // MPEG-2.5, 64 kbit/s
    };
    for (const Case& c : cases) {
        Mp3FrameHeader header;
        ASSERT_TRUE(parseMp3FrameHeader(c.bytes, 4, header));
        EXPECT_EQ(header.length, c.length);
        EXPECT_EQ(header.samples, c.samples);
        EXPECT_EQ(header.rate, c.rate);
        EXPECT_EQ(header.channels, c.channels);
    }
    // Layer II, a free bit rate, a reserved rate and a broken sync are not frames.
    const uint8_t refused[][4] = {{0xFF, 0xFD, 0x90, 0}, {0xFF, 0xFB, 0x00, 0}, {0xFF, 0xFB, 0x9C, 0}, {0xFF, 0x7B, 0x90, 0}};
    for (const auto& bytes : refused) {
        Mp3FrameHeader header;
        EXPECT_FALSE(parseMp3FrameHeader(bytes, 4, header));
    }
}

TEST(Mp3Decoder, DecodesCloseToTheInputAfterDroppingTheSeekSamples) {
    const struct {
        int32_t rateIndex, rate, channels;
    } cases[] = {{3, 44100, 1}, {3, 44100, 2}, {2, 22050, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate * 10 + c.channels);
        const std::vector<int16_t> input = test::twoTones(20000, c.rate, c.channels);
        test::EncodedSound encoded = test::encodeMp3(input, c.rate, c.channels);
        ASSERT_FALSE(encoded.data.empty());
        ASSERT_GT(encoded.delay, 0);
        std::vector<int16_t> out = decodeAll(mp3Sound(encoded, soundFormat(2, c.rateIndex, true, c.channels == 2)));
        ASSERT_GE(out.size(), input.size());
        EXPECT_LT(test::relativeError(out, input), kMp3Tolerance);
        // Without the seek samples the output is late by the encoder's delay.
        SoundDef late = mp3Sound(encoded, soundFormat(2, c.rateIndex, true, c.channels == 2));
        late.seekSamples = 0;
        EXPECT_GT(test::relativeError(decodeAll(late), input), 0.3);
    }
}

TEST(Mp3Decoder, SkippingByFrameHeadersGivesTheSamplesThatDecodingGives) {
    const std::vector<int16_t> input = test::twoTones(44100, 44100);
    test::EncodedSound encoded = test::encodeMp3(input, 44100, 1);
    const SoundDef sound = mp3Sound(encoded, soundFormat(2, 3, true, false));
    const std::vector<int16_t> whole = decodeAll(sound);
    for (int32_t skip : {100, 1152, 20000}) {
        SCOPED_TRACE(skip);
        std::vector<int16_t> rest = decodeAll(sound, skip, 3000);
        ASSERT_EQ(rest.size(), 3000u);
        std::vector<int16_t> expected(whole.begin() + skip, whole.begin() + skip + 3000);
        EXPECT_LT(test::relativeError(rest, expected), 0.01);
    }
}

TEST(Mp3Decoder, BytesBetweenFramesAreSteppedOverAndShortDataEndsEarly) {
    const std::vector<int16_t> input = test::twoTones(12000, 44100);
    test::EncodedSound encoded = test::encodeMp3(input, 44100, 1);
    const std::vector<int16_t> clean = decodeAll(mp3Sound(encoded, soundFormat(2, 3, true, false)));
    // Garbage, with a stray sync word, after every frame.
    test::EncodedSound noisy = encoded;
    noisy.data.clear();
    for (size_t f = 0; f < encoded.frameOffsets.size(); ++f) {
        const size_t end = f + 1 < encoded.frameOffsets.size() ? encoded.frameOffsets[f + 1] : encoded.data.size();
        noisy.data.insert(noisy.data.end(), encoded.data.begin() + encoded.frameOffsets[f], encoded.data.begin() + end);
        noisy.data.insert(noisy.data.end(), {0x00, 0xFF, 0xFB, 0x12, 0x34, 0x77});
    }
    EXPECT_EQ(decodeAll(mp3Sound(noisy, soundFormat(2, 3, true, false))), clean);
    // Cut in the middle of the fourth frame: three frames less the seek samples.
    test::EncodedSound cut = encoded;
    cut.data.resize(size_t(encoded.frameOffsets[3]) + 20);
    EXPECT_EQ(decodeAll(mp3Sound(cut, soundFormat(2, 3, true, false))).size(), size_t(3 * 1152 - encoded.delay));
    // Nothing but garbage gives nothing.
    std::vector<uint8_t> garbage(3000, 0xFF);
    EXPECT_TRUE(decodeAll(test::soundOver(soundFormat(2, 3, true, false), garbage)).empty());
}

TEST(NellymoserDecoder, DecodesCloseToTheInputAtEachCompression) {
    const std::vector<int16_t> input = test::twoTones(22050, 22050);
    test::EncodedSound encoded = test::encodeNellymoser(input, 22050);
    ASSERT_FALSE(encoded.data.empty());
    ASSERT_EQ(encoded.data.size() % 64, 0u);
    std::vector<int16_t> out = decodeAll(test::soundOver(soundFormat(6, 2, true, false), encoded.data));
    // Every 64-byte block gives 256 samples.
    ASSERT_EQ(out.size(), encoded.data.size() / 64 * 256);
    out.erase(out.begin(), out.begin() + encoded.delay);
    EXPECT_LT(test::relativeError(out, input), kNellymoserTolerance);
    // The 16 kHz compression brings its samples to the rate of the format byte.
    const std::vector<int16_t> input16 = test::twoTones(16000, 16000);
    test::EncodedSound encoded16 = test::encodeNellymoser(input16, 16000);
    std::vector<int16_t> out16 = decodeAll(test::soundOver(soundFormat(5, 2, true, false), encoded16.data));
    EXPECT_NEAR(double(out16.size()), encoded16.data.size() / 64 * 256 * 22050.0 / 16000, 2);
    const std::vector<int16_t> at22k = test::twoTones(22050, 22050);
    out16.erase(out16.begin(), out16.begin() + encoded16.delay * 22050 / 16000);
    EXPECT_LT(test::relativeError(out16, at22k), kNellymoserTolerance);
    // Down to 5512 Hz as well: about a third as many samples.
    std::vector<int16_t> low = decodeAll(test::soundOver(soundFormat(5, 0, true, false), encoded16.data));
    EXPECT_NEAR(double(low.size()), encoded16.data.size() / 64 * 256 * 5512.0 / 16000, 2);
    // A block cut short is not decoded.
    std::vector<uint8_t> cut(encoded.data.begin(), encoded.data.begin() + 64 * 3 + 10);
    EXPECT_EQ(decodeAll(test::soundOver(soundFormat(6, 2, true, false), cut)).size(), 3u * 256);
}

}  // namespace
}  // namespace vexa
