// The packed records of a movie, written the way the TagReader reads them: RECT,
// MATRIX, CXFORM with and without alpha, colors and strings. Each starts on a fresh
// byte; field widths are the smallest that hold the values unless a width is given.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/geometry_types.h"
#include "support/bit_writer.h"

namespace vexa::test {

// bits < 0: the smallest width that holds all four fields.
void writeRect(BitWriter& out, const Rect& rect, int bits = -1);
// Scale and rotate parts are written only when they differ from the identity.
using vexa::writeMatrix;
// Multiply and add terms are written when their flag is set or a term differs from its default.
void writeCxform(BitWriter& out, const ColorTransform& transform);
void writeCxformWithAlpha(BitWriter& out, const ColorTransform& transform);
void writeRGB(BitWriter& out, uint8_t red, uint8_t green, uint8_t blue);
void writeRGBA(BitWriter& out, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
inline void writeString(BitWriter& out, std::string_view text) { out.string(text); }

}  // namespace vexa::test
