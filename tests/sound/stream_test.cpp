// Streaming sound over a timeline, headless: blocks come out sample for sample in the
// order of the frames (raw and ADPCM), the timeline follows the played sound (catching up
// when frames of sound are shorter than a tick, waiting when they are longer), frames
// without blocks, a loop that starts the stream again, and bad blocks.
#include <gtest/gtest.h>

#include <vector>

#include "player/player.h"
#include "sound/sound_decoder.h"
#include "support/bit_writer.h"
#include "support/movie_builder.h"
#include "support/sound_tags.h"

namespace vexa {
namespace {

using test::MovieBuilder;
using test::soundFormat;

struct StreamRun {
    std::vector<int32_t> frames;   // the root timeline's frame after each tick
    std::vector<int16_t> left;     // the left channel of the whole mix
};

// Plays the movie for `ticks` ticks, mixing by the virtual clock the way the headless
// host does, and records the frame after each tick.
StreamRun play(const std::vector<uint8_t>& bytes, int ticks) {
    StreamRun run;
    Player host;
    host.rootMovie().pushBytes(bytes.data(), bytes.size());
    std::vector<int16_t> buffer(size_t(host.soundMixer.outputSamplesPerBuffer()) * 2);
    int64_t written = 0;
    for (int tick = 0; tick < ticks; ++tick) {
        host.tick();
        run.frames.push_back(host.rootMovie().currentFrame);
        // 3675 samples of 44.1 kHz per tick at 12 frames per second.
        const int64_t due = int64_t(tick + 1) * 3675;
        while (written < due) {
            if (written % host.soundMixer.outputSamplesPerBuffer() == 0) host.soundMixer.fillBuffer(buffer.data());
            const int64_t at = written % host.soundMixer.outputSamplesPerBuffer();
            run.left.push_back(buffer[size_t(at) * 2]);
            ++written;
        }
        host.soundMixer.outputPlayed(written);
    }
    return run;
}

// A movie at 12 frames per second whose frames each carry one block.
std::vector<uint8_t> streamMovie(uint8_t format, uint16_t samplesPerFrame, const std::vector<std::vector<uint8_t>>& blocks,
                                 int extraFrames = 0) {
    MovieBuilder movie(6);
    movie.frameSize(100, 100);
    test::streamHead(movie, format, samplesPerFrame);
    for (const auto& block : blocks) {
        test::streamBlock(movie, block);
        movie.showFrame();
    }
    for (int i = 0; i < extraFrames; ++i) movie.showFrame();
    return movie.build();
}

std::vector<int16_t> ramp(int32_t count, int32_t seed) {
    std::vector<int16_t> out;
    for (int32_t i = 0; i < count; ++i) out.push_back(static_cast<int16_t>((i * 53 + seed * 7919) % 30000 - 15000));
    return out;
}

// An ADPCM block: 4-bit codes from a start value, one packet.
std::vector<uint8_t> adpcmBlock(int32_t samples, int32_t seed) {
    test::BitWriter bits;
    bits.ub(2, 2).sb(seed * 100, 16).ub(20, 6);
    for (int32_t i = 1; i < samples; ++i) bits.ub(uint32_t((i * 7 + seed) & 15), 4);
    return bits.data();
}

std::vector<int16_t> decodeBlock(uint8_t format, const std::vector<uint8_t>& data, int32_t samples) {
    std::unique_ptr<SoundDecoder> decoder = makeSoundDecoder(soundCompression(format));
    decoder->reset(test::soundOver(format, data), true);
    std::vector<int16_t> out(static_cast<size_t>(samples));
    out.resize(size_t(decoder->read(out.data(), samples)));
    return out;
}

TEST(StreamSound, RawAndAdpcmBlocksPlaySampleForSampleInFrameOrder) {
    const uint8_t raw = soundFormat(3, 3, true, false);
    const uint8_t adpcm = soundFormat(1, 3, true, false);
    for (uint8_t format : {raw, adpcm}) {
        SCOPED_TRACE(int(format));
        std::vector<std::vector<uint8_t>> blocks;
        std::vector<int16_t> expected;
        for (int32_t frame = 0; frame < 6; ++frame) {
            if (format == raw) {
                std::vector<int16_t> samples = ramp(3675, frame);
                blocks.push_back(test::littleEndianSamples(samples));
            } else {
                blocks.push_back(adpcmBlock(3675, frame));
            }
            std::vector<int16_t> decoded = decodeBlock(format, blocks.back(), 3675);
            ASSERT_EQ(decoded.size(), 3675u);
            expected.insert(expected.end(), decoded.begin(), decoded.end());
        }
        StreamRun run = play(streamMovie(format, 3675, blocks), 6);
        // The first buffer fades in; from the second on the samples are the blocks'.
        const size_t fade = 4096;
        ASSERT_EQ(run.left.size(), expected.size());
        for (size_t i = 0; i < fade; ++i) ASSERT_LE(std::abs(run.left[i]), std::abs(expected[i]) + 1) << i;
        for (size_t i = fade; i < expected.size(); ++i) ASSERT_EQ(run.left[i], expected[i]) << i;
        // One frame per tick: the sound and the timeline keep in step.
        EXPECT_EQ(run.frames, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    }
}

TEST(StreamSound, TheTimelineCatchesUpWithShortFramesAndWaitsForLongOnes) {
    const uint8_t format = soundFormat(3, 3, true, false);
    // Frames of half a tick: two frames a tick after the first.
    std::vector<std::vector<uint8_t>> shortBlocks(12, test::littleEndianSamples(ramp(1837, 1)));
    EXPECT_EQ(play(streamMovie(format, 1837, shortBlocks), 5).frames, (std::vector<int32_t>{0, 2, 4, 6, 8}));
    // Frames of two ticks: a frame every other tick (a frame counts as played from its
    // middle on).
    std::vector<std::vector<uint8_t>> longBlocks(6, test::littleEndianSamples(ramp(7350, 1)));
    EXPECT_EQ(play(streamMovie(format, 7350, longBlocks), 7).frames, (std::vector<int32_t>{0, 1, 1, 2, 2, 3, 3}));
}

TEST(StreamSound, FramesWithoutBlocksPlaySilenceAndALoopStartsTheStreamAgain) {
    const uint8_t format = soundFormat(3, 3, true, false);
    const std::vector<int16_t> samples = ramp(3675, 3);
    // Blocks in frames 0 and 2 only.
    MovieBuilder movie(6);
    movie.frameSize(100, 100);
    test::streamHead(movie, format, 3675);
    test::streamBlock(movie, test::littleEndianSamples(samples));
    movie.showFrame().showFrame();
    test::streamBlock(movie, test::littleEndianSamples(samples));
    movie.showFrame().showFrame();
    StreamRun run = play(movie.build(), 6);
    EXPECT_EQ(run.frames, (std::vector<int32_t>{0, 1, 2, 3, 0, 1}));
    for (size_t i = 3675; i < 7350; ++i) ASSERT_EQ(run.left[i], 0) << i;
    for (size_t i = 7350; i < 11025; ++i) ASSERT_EQ(run.left[i], samples[i - 7350]) << i;
    for (size_t i = 11025; i < 14700; ++i) ASSERT_EQ(run.left[i], 0) << i;
    // The timeline loops: a new stream starts with frame 0's block, fading in again.
    EXPECT_EQ(run.left[14700], 0);
    for (size_t i = 14700 + 4096; i < 18375; ++i) ASSERT_EQ(run.left[i], samples[i - 14700]) << i;
}

TEST(StreamSound, AStreamGoesWithItsTimelineAndBadBlocksPlaySilence) {
    const uint8_t format = soundFormat(3, 3, true, false);
    // Blocks shorter than a frame (one whole sample, 0x0201) and an MP3 stream of
    // garbage: silence for what is missing, never a stall.
    std::vector<std::vector<uint8_t>> blocks(4, std::vector<uint8_t>{1, 2, 3});
    StreamRun run = play(streamMovie(format, 3675, blocks), 4);
    EXPECT_EQ(run.frames, (std::vector<int32_t>{0, 1, 2, 3}));
    for (size_t i = 4096; i < run.left.size(); ++i) ASSERT_EQ(run.left[i], i % 3675 == 0 ? 0x0201 : 0) << i;
    std::vector<std::vector<uint8_t>> garbage(4, std::vector<uint8_t>{0x10, 0x0E, 0x00, 0x00, 0xFF, 0xFB, 0x90});
    EXPECT_EQ(play(streamMovie(soundFormat(2, 3, true, false), 3675, garbage), 4).frames,
              (std::vector<int32_t>{0, 1, 2, 3}));
    // A host that goes while a stream plays takes the channel with it.
    {
        Player host;
        const std::vector<uint8_t> bytes = streamMovie(format, 3675, blocks);
        host.rootMovie().pushBytes(bytes.data(), bytes.size());
        host.tick();
        EXPECT_EQ(host.soundMixer.activeChannels(), 1);
    }
}

}  // namespace
}  // namespace vexa
