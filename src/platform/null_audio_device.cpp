#include <algorithm>

#include "platform/audio_device.h"
#include "platform/steady_clock.h"

namespace vexa {
namespace {

class NullAudioDevice : public AudioDevice {
public:
    explicit NullAudioDevice(int32_t rate) : rate_(rate), start_(steadyMilliseconds()) {}

    void queue(const int16_t*, int32_t count) override { queued_ += count; }
    int64_t queuedSamples() const override { return queued_; }
    // What the clock says has played, but never more than was queued: a late refill
    // starves the output as a real device would.
    int64_t playedSamples() const override {
        const int64_t elapsed = static_cast<uint32_t>(steadyMilliseconds() - start_);
        return std::min(queued_, elapsed * rate_ / 1000);
    }

private:
    int32_t rate_;
    uint32_t start_;
    int64_t queued_ = 0;
};

}  // namespace

std::unique_ptr<AudioDevice> openNullAudioDevice(int32_t rate) { return std::make_unique<NullAudioDevice>(rate); }

}  // namespace vexa
