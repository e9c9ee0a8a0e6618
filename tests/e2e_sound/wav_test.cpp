// `vexa run --wav`: the mix of a movie's event sounds, sample for sample, for raw and
// ADPCM sounds, within a stated error for MP3 and Nellymoser, its length from the ticks
// run, and the same bytes on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/bit_writer.h"
#include "support/codec_encoders.h"
#include "support/movie_builder.h"
#include "support/sound_tags.h"
#include "support/temp_dir.h"

namespace vexa {
namespace {

using test::MovieBuilder;
using test::soundFormat;
using test::TempDir;

const std::string kVexa = VEXA_BINARY;

struct Wav {
    int channels = 0;
    int rate = 0;
    int bits = 0;
    std::vector<int16_t> samples;  // interleaved
};

int32_t le(const std::vector<uint8_t>& b, size_t at, int bytes) {
    int32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | b[at + i];
    return value;
}

Wav readWav(const std::vector<uint8_t>& bytes) {
    Wav wav;
    if (bytes.size() < 44 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF") return wav;
    EXPECT_EQ(size_t(le(bytes, 4, 4)) + 8, bytes.size());
    EXPECT_EQ(size_t(le(bytes, 40, 4)) + 44, bytes.size());
    wav.channels = le(bytes, 22, 2);
    wav.rate = le(bytes, 24, 4);
    wav.bits = le(bytes, 34, 2);
    for (size_t i = 44; i + 1 < bytes.size(); i += 2) wav.samples.push_back(static_cast<int16_t>(le(bytes, i, 2)));
    return wav;
}

// Runs the movie with --wav and reads the result.
Wav runWav(const std::vector<uint8_t>& movie, const std::vector<std::string>& extra = {}) {
    TempDir dir;
    test::writeFile(dir.file("m.vxb"), movie);
    std::vector<std::string> argv{kVexa, "run", dir.file("m.vxb"), "--wav", dir.file("out.wav")};
    argv.insert(argv.end(), extra.begin(), extra.end());
    test::CommandResult result = test::runCommand(argv);
    EXPECT_EQ(result.status, 0) << result.err;
    return readWav(test::readFile(dir.file("out.wav")));
}

// A movie at 12 frames per second that starts a 44.1 kHz mono sound in frame 1 and the
// same sound again, at half volume on the right, in frame 2.
std::vector<uint8_t> soundMovie(uint8_t format, uint32_t sampleCount, const std::vector<uint8_t>& data, int frames) {
    MovieBuilder movie(6);
    movie.frameSize(100, 100);
    test::defineSound(movie, 1, format, sampleCount, data);
    test::startSound(movie, 1);
    movie.showFrame();
    SoundInfo half;
    half.flags = kSoundInfoHasEnvelope;
    half.envelopeCount = 1;
    half.envelope[0] = EnvelopePoint{0, 32768, 16384};
    test::startSound(movie, 1, half);
    movie.showFrame();
    for (int frame = 2; frame < frames; ++frame) movie.showFrame();
    return movie.build();
}

TEST(WavOutput, ARawSoundComesOutSampleForSampleOnBothSides) {
    std::vector<int16_t> samples;
    for (int i = 0; i < 5000; ++i) samples.push_back(static_cast<int16_t>((i * 37) % 20000 - 10000));
    Wav wav = runWav(soundMovie(soundFormat(3, 3, true, false), 5000, test::littleEndianSamples(samples), 3));
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.rate, 44100);
    EXPECT_EQ(wav.bits, 16);
    // Three ticks at 12 frames per second.
    ASSERT_EQ(wav.samples.size(), size_t(3 * 44100 / 12) * 2);
    // The second start joins at the next buffer, 4096 samples in.
    for (size_t i = 0; i < wav.samples.size() / 2; ++i) {
        SCOPED_TRACE(i);
        int32_t left = i < 5000 ? samples[i] : 0;
        int32_t right = left;
        if (i >= 4096 && i - 4096 < 5000) {
            left += samples[i - 4096];
            right += (samples[i - 4096] * 16384) >> 15;
        }
        ASSERT_EQ(wav.samples[2 * i], std::clamp(left, -32768, 32767));
        ASSERT_EQ(wav.samples[2 * i + 1], std::clamp(right, -32768, 32767));
    }
}

TEST(WavOutput, AnAdpcmSoundComesOutAsDecodedByHand) {
    // 4-bit codes from 1000 at index 0: 1011, 1009, 1020 (worked out in the decoder tests).
    test::BitWriter bits;
    bits.ub(2, 2).sb(1000, 16).ub(0, 6).ub(0b0111, 4).ub(0b1000, 4).ub(0b0011, 4);
    MovieBuilder movie(6);
    movie.frameSize(100, 100);
    test::defineSound(movie, 1, soundFormat(1, 3, true, false), 4, bits.data());
    test::startSound(movie, 1);
    movie.showFrame();
    Wav wav = runWav(movie.build());
    ASSERT_EQ(wav.samples.size(), size_t(44100 / 12) * 2);
    const std::vector<int16_t> expected = {1000, 1000, 1011, 1011, 1009, 1009, 1020, 1020, 0, 0};
    EXPECT_EQ(std::vector<int16_t>(wav.samples.begin(), wav.samples.begin() + 10), expected);
    for (size_t i = 10; i < wav.samples.size(); ++i) ASSERT_EQ(wav.samples[i], 0) << i;
}

TEST(WavOutput, Mp3AndNellymoserSoundsComeOutCloseToWhatWasEncoded) {
    // Relative RMS error allowed: 8% for MP3 at 128 kbit/s, 10% for Nellymoser.
    const std::vector<int16_t> input44 = test::twoTones(7000, 44100);
    const std::vector<int16_t> input22 = test::twoTones(3500, 22050);
    const test::EncodedSound mp3 = test::encodeMp3(input44, 44100, 1);
    const test::EncodedSound nellymoser = test::encodeNellymoser(input22, 22050);
    ASSERT_FALSE(mp3.data.empty());
    ASSERT_FALSE(nellymoser.data.empty());
    // The MP3 sound carries the encoder's delay as its seek samples; the Nellymoser one
    // starts at an in point past it (in 44.1 kHz samples).
    std::vector<uint8_t> mp3Data{uint8_t(mp3.delay & 0xFF), uint8_t(mp3.delay >> 8)};
    mp3Data.insert(mp3Data.end(), mp3.data.begin(), mp3.data.end());
    SoundInfo pastDelay;
    pastDelay.flags = kSoundInfoHasInPoint;
    pastDelay.inPoint = uint32_t(nellymoser.delay) * 2;
    const struct {
        uint8_t format;
        uint32_t sampleCount;
        const std::vector<uint8_t>* data;
        SoundInfo info;
        double tolerance;
    } cases[] = {{soundFormat(2, 3, true, false), 7000, &mp3Data, {}, 0.08},
                 {soundFormat(6, 2, true, false), 3500 + uint32_t(nellymoser.delay), &nellymoser.data, pastDelay, 0.10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.format));
        MovieBuilder movie(6);
        movie.frameSize(100, 100);
        test::defineSound(movie, 1, c.format, c.sampleCount, *c.data);
        test::startSound(movie, 1, c.info);
        movie.showFrame().showFrame();
        Wav wav = runWav(movie.build());
        ASSERT_EQ(wav.samples.size(), size_t(2 * 44100 / 12) * 2);
        std::vector<int16_t> left;
        for (size_t i = 0; i < wav.samples.size(); i += 2) {
            ASSERT_EQ(wav.samples[i], wav.samples[i + 1]) << i;
            left.push_back(wav.samples[i]);
        }
        EXPECT_LT(test::relativeError(left, test::twoTones(7000, 44100)), c.tolerance);
        // The sound ends at its sample count (a 22 kHz sound with one midpoint after it).
        for (size_t i = 7001; i < left.size(); ++i) ASSERT_EQ(left[i], 0) << i;
    }
}

TEST(WavOutput, TheSameMovieGivesTheSameBytesAndRefusedSoundsStaySilent) {
    std::vector<uint8_t> data;
    for (int i = 0; i < 3000; ++i) data.push_back(static_cast<uint8_t>(i));
    const std::vector<uint8_t> movie = soundMovie(soundFormat(0, 1, false, true), 1500, data, 4);
    TempDir dir;
    test::writeFile(dir.file("m.vxb"), movie);
    std::vector<uint8_t> outputs[2];
    for (int run = 0; run < 2; ++run) {
        std::string out = dir.file("out" + std::to_string(run) + ".wav");
        ASSERT_EQ(test::runCommand({kVexa, "run", dir.file("m.vxb"), "--wav", out, "--frames", "7"}).status, 0);
        outputs[run] = test::readFile(out);
    }
    EXPECT_EQ(outputs[0], outputs[1]);
    EXPECT_EQ(outputs[0].size(), 44 + size_t(7 * 44100 / 12) * 4);
    // Compression 4 is refused: the character is not defined and nothing plays.
    Wav silent = runWav(soundMovie(soundFormat(4, 3, true, false), 1500, data, 2));
    ASSERT_FALSE(silent.samples.empty());
    for (int16_t sample : silent.samples) ASSERT_EQ(sample, 0);
}

TEST(WavOutput, AFileThatCannotBeMadeIsReported) {
    TempDir dir;
    test::writeFile(dir.file("m.vxb"), soundMovie(soundFormat(3, 3, true, false), 0, {}, 1));
    test::CommandResult result =
        test::runCommand({kVexa, "run", dir.file("m.vxb"), "--wav", dir.file("missing/out.wav")});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("cannot write"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace vexa
