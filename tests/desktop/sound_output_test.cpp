// The window's sound output: it keeps a few buffers queued ahead of what the device has
// played, tops the queue up as the device plays, and tells the mixer what has played, so
// that a stream's frame follows the device; the null device plays by the clock.
#include <gtest/gtest.h>

#include "desktop/sound_output.h"
#include "player/player.h"
#include "support/movie_builder.h"
#include "support/sound_tags.h"

namespace vexa {
namespace {

// A device whose playing the test moves by hand.
struct FakeDevice : AudioDevice {
    int64_t queued = 0;
    int64_t* played;
    explicit FakeDevice(int64_t* playedCounter) : played(playedCounter) {}
    void queue(const int16_t*, int32_t count) override { queued += count; }
    int64_t queuedSamples() const override { return queued; }
    int64_t playedSamples() const override { return *played; }
};

TEST(SoundOutput, KeepsBuffersQueuedAheadAndTheStreamFollowsTheDevice) {
    test::MovieBuilder movie(6);
    movie.frameSize(20, 20);
    test::streamHead(movie, test::soundFormat(3, 3, true, false), 3675);
    for (int frame = 0; frame < 20; ++frame) {
        test::streamBlock(movie, test::littleEndianSamples(std::vector<int16_t>(3675, 100)));
        movie.showFrame();
    }
    const std::vector<uint8_t> bytes = movie.build();
    Player player;
    player.rootMovie().pushBytes(bytes.data(), bytes.size());
    int64_t played = 0;
    auto device = std::make_unique<FakeDevice>(&played);
    FakeDevice& fake = *device;
    SoundOutput output(player.soundMixer);
    output.useDevice(std::move(device));
    const int64_t perBuffer = player.soundMixer.outputSamplesPerBuffer();
    player.tick();
    output.service(nullptr);
    EXPECT_EQ(fake.queued, kQueuedBuffers * perBuffer);
    // Nothing played: the timeline waits at frame 0.
    player.tick();
    output.service(nullptr);
    EXPECT_EQ(player.rootMovie().currentFrame, 0);
    EXPECT_EQ(fake.queued, kQueuedBuffers * perBuffer);
    // Two frames' worth played: the queue is topped up to whole buffers at least four
    // ahead of it, and the timeline catches up.
    played = 2 * 3675;
    output.service(nullptr);
    EXPECT_EQ(fake.queued, (played + kQueuedBuffers * perBuffer + perBuffer - 1) / perBuffer * perBuffer);
    player.tick();
    EXPECT_EQ(player.rootMovie().currentFrame, 2);
}

TEST(SoundOutput, TheNullDevicePlaysNoMoreThanWasQueued) {
    std::unique_ptr<AudioDevice> device = openNullAudioDevice(44100);
    EXPECT_EQ(device->playedSamples(), 0);
    device->queue(nullptr, 10);
    EXPECT_LE(device->playedSamples(), 10);
    EXPECT_EQ(device->queuedSamples(), 10);
}

}  // namespace
}  // namespace vexa
