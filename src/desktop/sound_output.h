// The mixer's output in the window: buffers go to the platform's audio device (or the
// null device when there is none) as it plays them, a few buffers ahead, and what has
// played tells the mixer how far streams have come. Serviced after every frame and by
// the housekeeping timer.
#pragma once

#include <cstdint>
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

    // Opens the device on first use (the platform's, else the null device), tops the
    // queue up and reports what has played.
    void service(DesktopPlatform* platform);
    // For tests: the device to use instead of opening one.
    void useDevice(std::unique_ptr<AudioDevice> device) { device_ = std::move(device); }

private:
    SoundMixer& mixer_;
    std::unique_ptr<AudioDevice> device_;
    std::vector<int16_t> buffer_;
};

}  // namespace vexa
