/*
 * Reads a target row through its format's readSpan in chunks of up to 256 pixels, so a fixed stack
 * buffer serves any width. Each color's low channel bytes are packed with blue lowest and alpha
 * highest. out must hold target.width entries.
 */
#include "render/target_pixels.h"

#include "render/paint.h"

namespace vexa {

bool expandTargetRow(const RenderTarget& target, int32_t y, uint32_t* out) {
    const PixelFormatProcs* procs = pixelFormatProcs(target.format, false);
    if (!procs || (isPaletteFormat(target.format) && !target.palette)) return false;
    constexpr int32_t kChunk = 256;
    ChannelColor colors[kChunk];
    for (int32_t x = 0; x < target.width; x += kChunk) {
        int32_t n = target.width - x < kChunk ? target.width - x : kChunk;
        procs->readSpan(target, y, x, n, colors);
        for (int32_t i = 0; i < n; ++i) {
            const ChannelColor& c = colors[i];
            out[x + i] = (c.blue & 0xFFu) | ((c.green & 0xFFu) << 8) | ((c.red & 0xFFu) << 16) | ((c.alpha & 0xFFu) << 24);
        }
    }
    return true;
}

}  // namespace vexa
