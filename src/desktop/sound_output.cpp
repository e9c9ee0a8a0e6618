/*
 * Feeds the mixer's output to an audio device. Service opens a device only once a channel plays,
 * keeps kQueuedBuffers buffers queued ahead, reports the running played count to the mixer, and
 * drops the device once only silence was filled.
 */
#include "desktop/sound_output.h"

#include "platform/desktop_platform.h"

namespace vexa {

namespace {
constexpr int32_t kOutputRate = 44100;
}  // namespace

void SoundOutput::service(DesktopPlatform* platform) {
    const int32_t channels = soundChannelCount(mixer_.outputFormat());
    if (!device_) {
        if (mixer_.activeChannels() == 0) return;
        if (open_) device_ = open_();
        else if (platform) device_ = platform->openAudioDevice(kOutputRate, channels);
        if (!device_) device_ = openNullAudioDevice(kOutputRate);
    }
    const int32_t perBuffer = mixer_.outputSamplesPerBuffer();
    buffer_.resize(size_t(perBuffer) * channels);
    // Queued minus played is what still waits. With perBuffer 1024, filling stops once 4096
    // samples wait.
    while (device_->queuedSamples() - device_->playedSamples() < int64_t{kQueuedBuffers} * perBuffer) {
        mixer_.fillBuffer(buffer_.data());
        device_->queue(buffer_.data(), perBuffer);
    }
    // Adding closedSamples_ keeps the mixer's count running across devices that were closed.
    mixer_.outputPlayed(closedSamples_ + device_->playedSamples());
    if (mixer_.emptyFills > kQueuedBuffers) {
        // Only silence is queued: it counts as played, and the device goes until the
        // next sound starts.
        closedSamples_ += device_->queuedSamples();
        device_.reset();
        mixer_.outputPlayed(closedSamples_);
    }
}

}  // namespace vexa
