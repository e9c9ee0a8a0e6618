/*
 * Lightens a span's colors towards white in place and makes them opaque, as the highlight mode
 * selects; gradientDirect applies it before writing a span.
 */
#include "render/highlight.h"

#include "render/pixel_format_common.h"

namespace vexa {

void applyHighlight(uint8_t mode, const RenderTarget& target, int32_t y, int32_t x0, int32_t count,
                    ChannelColor* buffer) {
    if (mode == 1) {
        for (int32_t i = 0; i < count; ++i) {
            ChannelColor& c = buffer[i];
            // For example, 0 becomes 128 and 255 stays 255.
            c = ChannelColor{static_cast<uint16_t>(c.blue / 2 + 128), static_cast<uint16_t>(c.green / 2 + 128),
                             static_cast<uint16_t>(c.red / 2 + 128), 255};
        }
        return;
    }
    // Any other mode leaves the buffer unchanged.
    if (mode != 2 && mode != 3) return;
    for (int32_t i = 0; i < count; ++i) {
        if (mode == 2 && !patternBit(target, kHighlightMask, x0 + i, y)) continue;
        ChannelColor& c = buffer[i];
        // For example, 0 becomes 191 and 255 becomes 254.
        c = ChannelColor{static_cast<uint16_t>(c.blue / 4 + 191), static_cast<uint16_t>(c.green / 4 + 191),
                         static_cast<uint16_t>(c.red / 4 + 191), 255};
    }
}

}  // namespace vexa
