// Palettes of palette targets: the nearest-entry table and the standard palettes used
// when a target of 1, 2, 4 or 8 bits is made without one.
#pragma once

#include <cstdint>

#include "render/render_target.h"

namespace vexa {

// Fills the inverse table: each cell of 16 x 16 x 16 colors gets the entry among the
// first count entries that lies nearest (squared distance) to the cell's color v * 17,
// the lowest index on a tie.
void buildPaletteInverse(Palette& palette, int32_t count);

// The standard palette of a palette format (0..3): black and white; four grays; sixteen
// colors; a 6 x 6 x 6 color cube and grays. Spare bytes are 255, the inverse is built.
// False for other formats.
bool makeStandardPalette(Palette& palette, int32_t format);

// The index inverse[(r >> 4, g >> 4, b >> 4)] for channel values 0..255.
inline uint32_t paletteInverseIndex(const Palette& palette, uint32_t r, uint32_t g, uint32_t b) {
    return palette.inverse[((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4)];
}

}  // namespace vexa
