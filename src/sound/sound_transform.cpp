/*
 * Combines nested volume-and-matrix transforms and applies one to 16-bit sample buffers in place,
 * with every factor in percent. combineTransforms is a 2×2 matrix product with the two volumes
 * multiplied, so a channel's transform can be folded with those around it before applyTransform
 * runs once over a buffer.
 */
#include "sound/sound_transform.h"

#include <algorithm>

namespace vexa {

SoundTransform combineTransforms(const SoundTransform& outer, const SoundTransform& inner) {
    SoundTransform out;
    // Each product is widened to 64 bits before the division by 100; for example, outer volume 50
    // and inner volume 80 give 4000 / 100 = 40.
    out.volume = static_cast<int32_t>(int64_t{outer.volume} * inner.volume / 100);
    out.ll = static_cast<int32_t>((int64_t{outer.ll} * inner.ll + int64_t{outer.lr} * inner.rl) / 100);
    out.lr = static_cast<int32_t>((int64_t{outer.ll} * inner.lr + int64_t{outer.lr} * inner.rr) / 100);
    out.rl = static_cast<int32_t>((int64_t{outer.rl} * inner.ll + int64_t{outer.rr} * inner.rl) / 100);
    out.rr = static_cast<int32_t>((int64_t{outer.rl} * inner.lr + int64_t{outer.rr} * inner.rr) / 100);
    return out;
}

void applyTransform(int16_t* samples, int32_t count, bool stereo, const SoundTransform& t) {
    if (t.identity()) return;
    auto clamp = [](int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); };
    if (!stereo) {
        // Mono samples get only the volume, because the matrix has no second channel to mix.
        for (int32_t i = 0; i < count; ++i) samples[i] = clamp(int64_t{samples[i]} * t.volume / 100);
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        const int64_t left = samples[2 * i];
        const int64_t right = samples[2 * i + 1];
        // Volume and matrix are both in percent, so one division by 10000 undoes both: volume 50,
        // ll 100, lr 0 and left 1000 give 50 * 100000 / 10000 = 500.
        samples[2 * i] = clamp(t.volume * (t.ll * left + t.lr * right) / 10000);
        samples[2 * i + 1] = clamp(t.volume * (t.rl * left + t.rr * right) / 10000);
    }
}

}  // namespace vexa
