// The mixer: format conversion to the 44.1 kHz 16-bit stereo output, start parameters
// (in and out points, loops, stop, no multiple, envelopes), the channel limit,
// saturation, and sounds whose data disagrees with their sample count.
#include <gtest/gtest.h>

#include <vector>

#include "sound/sound_mixer.h"
#include "support/sound_tags.h"

namespace vexa {
namespace {

using test::soundFormat;

using test::soundOver;

// 44.1 kHz 16-bit mono samples 1, 2, 3 ... count.
std::vector<uint8_t> ramp(int count) {
    std::vector<int16_t> samples;
    for (int i = 1; i <= count; ++i) samples.push_back(static_cast<int16_t>(i));
    return test::littleEndianSamples(samples);
}

// The left channel of the next `buffers` output buffers.
std::vector<int16_t> mixLeft(SoundMixer& mixer, int buffers = 1) {
    std::vector<int16_t> out(size_t(mixer.outputSamplesPerBuffer()) * 2);
    std::vector<int16_t> left;
    for (int b = 0; b < buffers; ++b) {
        mixer.fillBuffer(out.data());
        for (size_t i = 0; i < out.size(); i += 2) left.push_back(out[i]);
    }
    return left;
}

TEST(SoundMixer, A22kMono8BitSoundIsInterpolatedWidenedAndDuplicated) {
    // 1500 samples: the first buffer takes 1024 of them, the second the rest.
    std::vector<uint8_t> data;
    for (int i = 0; i < 1500; ++i) data.push_back(static_cast<uint8_t>(i * 7));
    SoundMixer mixer;
    ASSERT_EQ(mixer.outputSamplesPerBuffer(), 2048);
    ASSERT_TRUE(mixer.start(soundOver(soundFormat(0, 2, false, false), data, 1500), {}, nullptr, nullptr));
    std::vector<int16_t> out(4096 * 2);
    mixer.fillBuffer(out.data());
    mixer.fillBuffer(out.data() + 4096);
    auto wide = [&](int i) { return (data[i] - 128) * 256; };
    auto mid = [&](int a, int b) { return ((data[a] + data[b]) >> 1) * 256 - 128 * 256; };
    for (int i = 0; i < 1500; ++i) {
        SCOPED_TRACE(i);
        // The first midpoint has no sample before it; the one after a buffer's end leans
        // on that buffer's last sample.
        int before = i == 0 ? 0 : i - 1;
        ASSERT_EQ(out[4 * i], mid(before, i));
        ASSERT_EQ(out[4 * i + 1], mid(before, i));
        ASSERT_EQ(out[4 * i + 2], wide(i));
        ASSERT_EQ(out[4 * i + 3], wide(i));
    }
    // After the end: a last midpoint toward silence, silence, and the channel is gone.
    EXPECT_EQ(out[4 * 1500], (((data[1499] + 128) >> 1) - 128) * 256);
    EXPECT_EQ(out[4 * 1500 + 2], 0);
    EXPECT_EQ(out[2 * 4096 - 1], 0);
    EXPECT_EQ(mixer.activeChannels(), 0);
}

TEST(SampleConversion, HalvingNarrowingAndMixingDownToMono) {
    // 44.1 kHz 16-bit stereo to 22 kHz 8-bit mono: pairs averaged per channel, then
    // (s >> 8) + 128, then left and right averaged.
    std::vector<int16_t> samples = {1000, -1000, 3000, 1000, -32768, 32767, -32768, 32767};
    PreviousSample none;
    int32_t count = convertSamples(samples.data(), 4, soundFormat(0, 3, true, true), soundFormat(0, 2, false, false), none);
    ASSERT_EQ(count, 2);
    // (2000 >> 8) + 128 = 135, (0 >> 8) + 128 = 128 -> 131; (-32768>>8)+128 = 0, (32767>>8)+128 = 255 -> 127.
    EXPECT_EQ(samples[0], 131);
    EXPECT_EQ(samples[1], 127);
}

TEST(SoundMixer, InAndOutPointsWithLoopsPlayTheSectionThatManyTimes) {
    const std::vector<uint8_t> data = ramp(10);
    struct Case {
        uint16_t loops;
        std::vector<int16_t> expected;
    };
    const Case cases[] = {
        {0, {3, 4, 5, 0}},
        {1, {3, 4, 5, 0}},
        {3, {3, 4, 5, 3, 4, 5, 3, 4, 5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loops);
        SoundInfo info;
        info.flags = kSoundInfoHasInPoint | kSoundInfoHasOutPoint | kSoundInfoHasLoops;
        info.inPoint = 2;
        info.outPoint = 5;
        info.loopCount = c.loops;
        SoundMixer mixer;
        ASSERT_TRUE(mixer.start(soundOver(soundFormat(3, 3, true, false), data, 10), info, nullptr, nullptr));
        std::vector<int16_t> left = mixLeft(mixer);
        EXPECT_EQ(std::vector<int16_t>(left.begin(), left.begin() + c.expected.size()), c.expected);
    }
}

TEST(SoundMixer, InPointsCountIn44kSamplesWhateverTheSoundsRate) {
    // 11 kHz 16-bit mono; an in point of 8 samples at 44.1 kHz is sample 2 of the sound.
    const std::vector<uint8_t> data = ramp(4);
    SoundInfo info;
    info.flags = kSoundInfoHasInPoint;
    info.inPoint = 8;
    SoundMixer mixer;
    ASSERT_TRUE(mixer.start(soundOver(soundFormat(3, 1, true, false), data, 4), info, nullptr, nullptr));
    std::vector<int16_t> left = mixLeft(mixer);
    // Two doublings of 3, 4: 3 3 3 3, then the midpoints toward 4.
    EXPECT_EQ(std::vector<int16_t>(left.begin(), left.begin() + 8), (std::vector<int16_t>{3, 3, 3, 3, 3, 3, 3, 4}));
}

TEST(SoundMixer, StopAndNoMultipleFlags) {
    const std::vector<uint8_t> data = ramp(100000);
    const SoundDef sound = soundOver(soundFormat(3, 3, true, false), data, 100000);
    SoundInfo stop;
    stop.flags = kSoundInfoStop;
    SoundInfo single;
    single.flags = kSoundInfoNoMultiple;
    SoundMixer mixer;
    // A stop for a sound that is not playing stops nothing and starts nothing.
    EXPECT_FALSE(mixer.start(sound, stop, nullptr, nullptr));
    EXPECT_EQ(mixer.activeChannels(), 0);
    EXPECT_TRUE(mixer.start(sound, single, nullptr, nullptr));
    EXPECT_FALSE(mixer.start(sound, single, nullptr, nullptr));
    EXPECT_TRUE(mixer.start(sound, {}, nullptr, nullptr));
    EXPECT_EQ(mixer.activeChannels(), 2);
    EXPECT_FALSE(mixer.start(sound, stop, nullptr, nullptr));
    EXPECT_EQ(mixer.activeChannels(), 0);
}

TEST(SoundMixer, ANinthSoundWaitsForOneOfTheEightToEnd) {
    const std::vector<uint8_t> longData = ramp(100000);
    const std::vector<uint8_t> shortData = ramp(10);
    SoundMixer mixer;
    ASSERT_TRUE(mixer.start(soundOver(soundFormat(3, 3, true, false), shortData, 10), {}, nullptr, nullptr));
    for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(mixer.start(soundOver(soundFormat(3, 3, true, false), longData, 100000), {}, nullptr, nullptr));
    }
    const SoundDef ninth = soundOver(soundFormat(3, 3, true, false), longData, 100000);
    EXPECT_FALSE(mixer.start(ninth, {}, nullptr, nullptr));
    mixLeft(mixer);  // the short one ends
    EXPECT_TRUE(mixer.start(ninth, {}, nullptr, nullptr));
    EXPECT_EQ(mixer.activeChannels(), 8);
}

TEST(SoundMixer, ChannelsSumAndSaturate) {
    const std::vector<uint8_t> high = test::littleEndianSamples({32767, 30000, -20000});
    const std::vector<uint8_t> low = test::littleEndianSamples({-32768, -30000, -20000});
    SoundMixer mixer;
    for (int i = 0; i < 3; ++i) mixer.start(soundOver(soundFormat(3, 3, true, false), i < 2 ? high : low, 3), {}, nullptr, nullptr);
    std::vector<int16_t> left = mixLeft(mixer);
    // 32767 + 32767 - 32768; 30000 + 30000 - 30000; three times -20000.
    EXPECT_EQ(std::vector<int16_t>(left.begin(), left.begin() + 3), (std::vector<int16_t>{32766, 30000, -32768}));
    SoundMixer full;
    for (int i = 0; i < 3; ++i) full.start(soundOver(soundFormat(3, 3, true, false), high, 3), {}, nullptr, nullptr);
    EXPECT_EQ(mixLeft(full)[0], 32767);
}

TEST(SoundMixer, EnvelopesScaleEachSideAndSortTheirPoints) {
    std::vector<int16_t> flat(20, 10000);
    const std::vector<uint8_t> data = test::littleEndianSamples(flat);
    SoundInfo info;
    info.flags = kSoundInfoHasEnvelope;
    // Given out of order: full volume from 10 on, silence on the right at 0, a ramp between.
    info.envelopeCount = 2;
    info.envelope[0] = EnvelopePoint{10, 32768, 32768};
    info.envelope[1] = EnvelopePoint{0, 16384, 0};
    SoundMixer mixer;
    ASSERT_TRUE(mixer.start(soundOver(soundFormat(3, 3, true, false), data, 20), info, nullptr, nullptr));
    std::vector<int16_t> out(4096);
    mixer.fillBuffer(out.data());
    EXPECT_EQ(out[0], 5000);    // left at half
    EXPECT_EQ(out[1], 0);       // right silent
    EXPECT_EQ(out[10], 7500);   // sample 5: halfway up on the left
    EXPECT_EQ(out[11], 5000);   // and on the right
    EXPECT_EQ(out[20], 10000);  // from the last point on: unchanged
    EXPECT_EQ(out[39], 10000);
}

TEST(SoundMixer, BadSoundsPlayWhatIsValidOrNothing) {
    const std::vector<uint8_t> three = ramp(3);
    SoundMixer mixer;
    // A sample count beyond the data: the valid samples, then silence, then the end.
    ASSERT_TRUE(mixer.start(soundOver(soundFormat(3, 3, true, false), three, 1000000), {}, nullptr, nullptr));
    std::vector<int16_t> left = mixLeft(mixer);
    EXPECT_EQ(std::vector<int16_t>(left.begin(), left.begin() + 4), (std::vector<int16_t>{1, 2, 3, 0}));
    EXPECT_EQ(mixer.activeChannels(), 0);
    // Loops over data that ends early do not go round again.
    SoundInfo loops;
    loops.flags = kSoundInfoHasLoops;
    loops.loopCount = 65535;
    ASSERT_TRUE(mixer.start(soundOver(soundFormat(3, 3, true, false), three, 1000), loops, nullptr, nullptr));
    mixLeft(mixer);
    EXPECT_EQ(mixer.activeChannels(), 0);
    // Nothing to play: an empty section, an in point past the data, a refused compression.
    SoundInfo late;
    late.flags = kSoundInfoHasInPoint;
    late.inPoint = 500;
    EXPECT_FALSE(mixer.start(soundOver(soundFormat(3, 3, true, false), three, 0), {}, nullptr, nullptr));
    EXPECT_FALSE(mixer.start(soundOver(soundFormat(3, 3, true, false), three, 1000), late, nullptr, nullptr));
    EXPECT_FALSE(mixer.start(soundOver(soundFormat(4, 3, true, false), three, 3), {}, nullptr, nullptr));
}

TEST(SoundMixer, AHugeLoopCountKeepsPlayingAcrossBuffers) {
    const std::vector<uint8_t> data = ramp(3);
    SoundInfo loops;
    loops.flags = kSoundInfoHasLoops;
    loops.loopCount = 65535;
    SoundMixer mixer;
    ASSERT_TRUE(mixer.start(soundOver(soundFormat(3, 3, true, false), data, 3), loops, nullptr, nullptr));
    std::vector<int16_t> left = mixLeft(mixer, 2);
    EXPECT_EQ(left[4095], 4095 % 3 + 1);
    EXPECT_EQ(mixer.activeChannels(), 1);
}

TEST(SoundMixer, StopsByOwnerAndBySource) {
    const std::vector<uint8_t> data = ramp(100000);
    const SoundDef sound = soundOver(soundFormat(3, 3, true, false), data, 100000);
    int ownerA = 0, ownerB = 0, movie = 0;
    SoundMixer mixer;
    mixer.start(sound, {}, &ownerA, &movie);
    mixer.start(sound, {}, &ownerB, nullptr);
    mixer.stopOwner(&ownerA);
    EXPECT_EQ(mixer.activeChannels(), 1);
    mixer.start(sound, {}, &ownerA, &movie);
    mixer.stopSource(&movie);
    EXPECT_EQ(mixer.activeChannels(), 1);
    mixer.stopAll();
    EXPECT_EQ(mixer.activeChannels(), 0);
}

}  // namespace
}  // namespace vexa

namespace vexa {
namespace {

// The envelope's level at every sample of long runs, stereo at 44.1 kHz and mono at
// 22 kHz (two positions a sample), rising and falling, starting inside a segment.
TEST(SoundEnvelope, EverySampleOfLongRampsGetsTheExactLinearLevel) {
    Envelope envelope;
    envelope.count = 3;
    envelope.points[0] = EnvelopePoint{100, 0, 32768};
    envelope.points[1] = EnvelopePoint{3000, 32768, 777};
    envelope.points[2] = EnvelopePoint{7001, 1234, 32768};
    auto level = [&](int64_t position, bool left) -> int64_t {
        auto of = [&](int i) { return int64_t{left ? envelope.points[i].leftLevel : envelope.points[i].rightLevel}; };
        if (position <= envelope.points[0].position) return of(0);
        for (int i = 1; i < envelope.count; ++i) {
            if (position < envelope.points[i].position) {
                return of(i - 1) + (of(i) - of(i - 1)) * (position - envelope.points[i - 1].position) /
                                       (int64_t{envelope.points[i].position} - envelope.points[i - 1].position);
            }
        }
        return of(envelope.count - 1);
    };
    for (uint8_t format : {test::soundFormat(0, 3, true, true), test::soundFormat(0, 2, true, false)}) {
        SCOPED_TRACE(int(format));
        const bool stereo = soundIsStereo(format);
        const int32_t step = 1 << soundRateShift(format);
        const int64_t start = 37;
        std::vector<int16_t> samples(stereo ? 16000 : 8000, 30000);
        applyEnvelope(samples.data(), 8000, format, envelope, start);
        for (int32_t i = 0; i < 8000; ++i) {
            const int64_t position = start + int64_t{i} * step;
            if (stereo) {
                ASSERT_EQ(samples[2 * i], (30000 * level(position, true)) >> 15) << i;
                ASSERT_EQ(samples[2 * i + 1], (30000 * level(position, false)) >> 15) << i;
            } else {
                ASSERT_EQ(samples[i], (30000 * ((level(position, true) + level(position, false)) / 2)) >> 15) << i;
            }
        }
    }
}

}  // namespace
}  // namespace vexa
