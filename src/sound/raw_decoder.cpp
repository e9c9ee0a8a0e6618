/*
 * Plays uncompressed samples straight from the sound's bytes. reset stores the sound and the bytes
 * of one sample across all its channels. read converts whole samples from the current position and
 * moves the position on, also when it only skips.
 */
#include "sound/raw_decoder.h"

#include <algorithm>

namespace vexa {

void RawDecoder::reset(const SoundDef& sound, bool) {
    sound_ = sound;
    // One sample covers all channels, so 16-bit stereo takes 4 bytes and 8-bit mono takes 1.
    bytesPerSample_ = (soundIs16Bit(sound.format) ? 2 : 1) * soundChannelCount(sound.format);
    position_ = 0;
}

int32_t RawDecoder::read(int16_t* destination, int32_t count) {
    // Counts only whole samples left: a trailing partial sample is never read.
    const int64_t available = std::max<int64_t>(0, sound_.length / bytesPerSample_ - position_);
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(std::max(count, 0), available));
    if (destination && n > 0) {
        const uint8_t* in = sound_.data + position_ * bytesPerSample_;
        const int32_t values = n * soundChannelCount(sound_.format);
        if (soundIs16Bit(sound_.format)) {
            // Both raw compressions hold little-endian samples, whatever this machine's order.
            for (int32_t i = 0; i < values; ++i) destination[i] = static_cast<int16_t>(in[2 * i] | (in[2 * i + 1] << 8));
        } else {
            // 8-bit values keep their unsigned 0..255 range, with silence at 128.
            for (int32_t i = 0; i < values; ++i) destination[i] = in[i];
        }
    }
    // The position advances for skips (null destination) just as for reads.
    position_ += n;
    return n;
}

}  // namespace vexa
