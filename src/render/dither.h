// Color reduction for palette and 16-bit targets: the ordered dither matrices, the noise
// of error diffusion, and the carried-error rows.
#pragma once

#include <cstdint>

#include "render/render_target.h"

namespace vexa {

// Ordered dither of palette targets, indexed (y & 7) * 8 + (x & 7); values 0..15.
extern const uint8_t kDither8[64];
// Noise added by error diffusion, indexed (y & 7) * 8 + (x & 7); values 0 or 7.
extern const uint8_t kDiffusionNoise8[64];
// Ordered dither of 16-bit targets, indexed (y & 3) * 4 + (x & 3); values 0..7.
extern const uint8_t kDither4[16];

// Makes room for rows of the given width. False when memory runs out.
bool reserveErrorDiffusion(ErrorDiffusion& diffusion, int32_t width);
void freeErrorDiffusion(ErrorDiffusion& diffusion);
// Readies the rows for writing row y: the row below becomes the current one when y is
// the next row, both are cleared on any other change.
void errorDiffusionBeginRow(ErrorDiffusion& diffusion, int32_t y);

}  // namespace vexa
