/*
 * Opens the default SDL audio device for native-endian signed 16-bit samples and wraps it in an
 * AudioDevice that queues interleaved frames and counts how many have played. Every device holds
 * its own reference on SDL's audio subsystem: it is taken in openSdlAudioDevice and released on
 * failure or in the destructor.
 */
#include "platform/gtk/sdl_audio_device.h"

#include <SDL.h>

namespace vexa {
namespace {

class SdlAudioDevice : public AudioDevice {
public:
    SdlAudioDevice(SDL_AudioDeviceID device, int32_t channels) : device_(device), channels_(channels) {}
    ~SdlAudioDevice() override {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void queue(const int16_t* samples, int32_t count) override {
        // count is in frames, so the byte size is count × channels × 2. For example, 1024 stereo
        // frames come to 4096 bytes. The queued_ count grows only when SDL accepts the data.
        if (SDL_QueueAudio(device_, samples, static_cast<Uint32>(count) * channels_ * 2) == 0) queued_ += count;
    }
    int64_t queuedSamples() const override { return queued_; }
    int64_t playedSamples() const override {
        // Subtracts the frames still waiting in SDL's queue. For example, with 10000 frames queued
        // and 8192 stereo bytes still pending, 10000 − 2048 = 7952 frames have played.
        return queued_ - int64_t{SDL_GetQueuedAudioSize(device_)} / (channels_ * 2);
    }

private:
    SDL_AudioDeviceID device_;
    int32_t channels_;
    int64_t queued_ = 0;
};

}  // namespace

std::unique_ptr<AudioDevice> openSdlAudioDevice(int32_t rate, int32_t channels) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(channels);
    want.samples = 2048;
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // SDL opens devices paused, so playback starts here.
    SDL_PauseAudioDevice(device, 0);
    return std::make_unique<SdlAudioDevice>(device, channels);
}

}  // namespace vexa
