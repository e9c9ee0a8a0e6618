// Pieces shared by the fill procedures: span chunks, 32-bit texels (bytes blue, green,
// red, alpha, premultiplied) as colors, and composing texels over a color buffer.
#pragma once

#include <cstdint>

#include "render/paint.h"

namespace vexa {

constexpr int32_t kFillChunk = 256;

inline ChannelColor texelToColor(uint32_t t) {
    return ChannelColor{static_cast<uint16_t>(t & 0xFF), static_cast<uint16_t>((t >> 8) & 0xFF),
                        static_cast<uint16_t>((t >> 16) & 0xFF), static_cast<uint16_t>(t >> 24)};
}

inline int32_t wrapMul256(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) << 8); }

// Texels over buffer[0..n): copied when opaque, else dst = src + ((256 - srcAlpha) * dst >> 8).
void composeTexelsScalar(const uint32_t* texels, int32_t n, bool opaque, ChannelColor* buffer);
// The same, two pixels per step (identical results); the scalar form without the vector unit.
void composeTexelsVector(const uint32_t* texels, int32_t n, bool opaque, ChannelColor* buffer);

template <bool kVector>
inline void composeTexels(const uint32_t* texels, int32_t n, bool opaque, ChannelColor* buffer) {
    if (kVector) composeTexelsVector(texels, n, opaque, buffer);
    else composeTexelsScalar(texels, n, opaque, buffer);
}

// Procedures that draw nothing; the paint is marked transparent so it hides nothing.
void setNothingProcs(Paint& paint);

}  // namespace vexa
