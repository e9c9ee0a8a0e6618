// The window's sound output: it keeps a few buffers queued ahead of what the device has
// played, tops the queue up as the device plays, and tells the mixer what has played, so
// that a stream's frame follows the device; the device closes when only silence is left
// and opens on the next start; the null device plays by the clock.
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
    output.useDevices([&device] { return std::move(device); });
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

TEST(SoundOutput, TheDeviceClosesAfterMoreEmptyFillsThanBuffersAndOpensOnTheNextStart) {
    SoundMixer mixer;
    SoundOutput output(mixer);
    int64_t played = 0;
    int32_t opened = 0;
    output.useDevices([&] {
        ++opened;
        played = 0;
        return std::make_unique<FakeDevice>(&played);
    });
    // Nothing plays: no device.
    output.service(nullptr);
    EXPECT_FALSE(output.deviceOpen());
    // A sound of one buffer and a half: two fills with sound, then empty ones.
    const int32_t perBuffer = mixer.outputSamplesPerBuffer();
    const std::vector<uint8_t> data(size_t(perBuffer) * 3 / 2, 200);
    SoundDef sound;
    sound.format = test::soundFormat(0, 3, false, false);
    sound.sampleCount = static_cast<uint32_t>(data.size());
    sound.data = data.data();
    sound.length = static_cast<int32_t>(data.size());
    ASSERT_TRUE(mixer.start(sound, SoundInfo{}, nullptr, nullptr));
    output.service(nullptr);
    EXPECT_EQ(opened, 1);
    // Four buffers queued: two with sound, two empty.
    EXPECT_EQ(mixer.emptyFills, 2);
    // Each service below plays one buffer and queues one more: empty fills 3, 4 and 5,
    // the last more than the four buffers.
    for (int32_t fill = 3; fill <= 5; ++fill) {
        SCOPED_TRACE(fill);
        EXPECT_TRUE(output.deviceOpen());
        played += perBuffer;
        output.service(nullptr);
        EXPECT_EQ(mixer.emptyFills, fill);
    }
    EXPECT_FALSE(output.deviceOpen());
    output.service(nullptr);
    EXPECT_EQ(opened, 1);
    ASSERT_TRUE(mixer.start(sound, SoundInfo{}, nullptr, nullptr));
    output.service(nullptr);
    EXPECT_EQ(opened, 2);
    EXPECT_TRUE(output.deviceOpen());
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
