#include "desktop/sound_output.h"

#include "platform/desktop_platform.h"

namespace vexa {

namespace {
constexpr int32_t kOutputRate = 44100;
}  // namespace

void SoundOutput::service(DesktopPlatform* platform) {
    const int32_t channels = soundChannelCount(mixer_.outputFormat());
    if (!device_) {
        if (platform) device_ = platform->openAudioDevice(kOutputRate, channels);
        if (!device_) device_ = openNullAudioDevice(kOutputRate);
    }
    const int32_t perBuffer = mixer_.outputSamplesPerBuffer();
    buffer_.resize(size_t(perBuffer) * channels);
    while (device_->queuedSamples() - device_->playedSamples() < int64_t{kQueuedBuffers} * perBuffer) {
        mixer_.fillBuffer(buffer_.data());
        device_->queue(buffer_.data(), perBuffer);
    }
    mixer_.outputPlayed(device_->playedSamples());
}

}  // namespace vexa
