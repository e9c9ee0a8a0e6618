// Volume and the channel matrix a clip, or the whole movie, puts on the sounds it owns:
// all in percent.
#pragma once

#include <cstdint>

namespace vexa {

struct SoundTransform {
    int32_t volume = 100;
    int32_t ll = 100;  // left to left
    int32_t lr = 0;    // right to left
    int32_t rl = 0;    // left to right
    int32_t rr = 100;  // right to right

    bool identity() const { return volume == 100 && ll == 100 && lr == 0 && rl == 0 && rr == 100; }
};

// outer applied after inner: volumes multiply, matrices multiply (each ÷ 100).
SoundTransform combineTransforms(const SoundTransform& outer, const SoundTransform& inner);

// Applies the transform to count 16-bit samples (interleaved when stereo), clamped.
void applyTransform(int16_t* samples, int32_t count, bool stereo, const SoundTransform& transform);

// The transform of the clip that owns a channel, combined with those around it and with
// the movie's; answered by the movie model.
class SoundTransformSource {
public:
    virtual ~SoundTransformSource() = default;
    virtual SoundTransform transformFor(const void* owner) const = 0;
};

}  // namespace vexa
