// The desktop player's sound output through SDL 2's audio subsystem: buffers queued to
// the default device, 16-bit at the mixer's rate and channel count.
#pragma once

#include "platform/audio_device.h"

namespace vexa {

// Null when SDL has no audio device to open (CI machines and Xvfb have none).
std::unique_ptr<AudioDevice> openSdlAudioDevice(int32_t rate, int32_t channels);

}  // namespace vexa
