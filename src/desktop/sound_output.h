// The mixer's output in the window: buffers go to the platform's audio device (or the
// null device when there is none) as it plays them, a few buffers ahead, and what has
// played tells the mixer how far streams have come. The device opens when a sound
// starts and closes again after more empty fills than queued buffers. Serviced after
// every frame and by the housekeeping timer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/audio_device.h"
#include "sound/sound_mixer.h"

namespace vexa {

class DesktopPlatform;

// Buffers kept queued ahead of the device.
constexpr int32_t kQueuedBuffers = 4;

class SoundOutput {
public:
    explicit SoundOutput(SoundMixer& mixer) : mixer_(mixer) {}

    // Opens the device while a channel plays (the platform's, else the null device),
    // tops the queue up, reports what has played and closes the device when idle.
    void service(DesktopPlatform* platform);
    // For tests: opens the devices to use instead of the platform's.
    void useDevices(std::function<std::unique_ptr<AudioDevice>()> open) { open_ = std::move(open); }
    bool deviceOpen() const { return device_ != nullptr; }

private:
    SoundMixer& mixer_;
    std::function<std::unique_ptr<AudioDevice>()> open_;
    std::unique_ptr<AudioDevice> device_;
    // Samples of the devices closed before: the mixer counts its output from its start.
    int64_t closedSamples_ = 0;
    std::vector<int16_t> buffer_;
};

}  // namespace vexa
