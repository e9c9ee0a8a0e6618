// The lookup table of a bitmap paint's color transform: four 256-entry maps (red, green,
// blue, alpha) and a flag byte that says the texels carry alpha.
#pragma once

#include <cstdint>

#include "base/geometry_types.h"

namespace vexa {

constexpr int32_t kColorTableRed = 0;
constexpr int32_t kColorTableGreen = 256;
constexpr int32_t kColorTableBlue = 512;
constexpr int32_t kColorTableAlpha = 768;
constexpr int32_t kColorTableFlag = 1024;

// Entry i of each map is clamp((add * 256 + i * mul) >> 8, 0, 255); alpha 0 stays 0. The
// flag is set when aMul < 256, aAdd < 0 or the bitmap has alpha.
void buildColorTable(const ColorTransform& cx, bool bitmapHasAlpha, uint8_t* table);

// A premultiplied texel (bytes blue, green, red, alpha) through the table. With the flag,
// a partly transparent texel is unpremultiplied before the maps and premultiplied by its
// new alpha after them.
uint32_t applyColorTable(const uint8_t* table, uint32_t texel);
void applyColorTable(const uint8_t* table, uint32_t* texels, int32_t count);

}  // namespace vexa
