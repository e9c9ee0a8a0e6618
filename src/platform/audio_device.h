// An audio output that takes queued 16-bit PCM and tells how much of it has played. The
// desktop platform opens the real one; the null device plays nothing at the same pace
// (by the steady clock), so that a machine without sound keeps its timing.
#pragma once

#include <cstdint>
#include <memory>

namespace vexa {

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Queues count samples (interleaved when stereo).
    virtual void queue(const int16_t* samples, int32_t count) = 0;
    // Samples (per channel) queued since the device opened, and of them those played.
    virtual int64_t queuedSamples() const = 0;
    virtual int64_t playedSamples() const = 0;
};

// A device that plays silently at rate samples a second from now on.
std::unique_ptr<AudioDevice> openNullAudioDevice(int32_t rate);

}  // namespace vexa
