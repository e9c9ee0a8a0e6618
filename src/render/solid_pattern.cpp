/*
 * Computes the pixel values a solid paint writes into a render target. targetPixelValue packs a
 * color for the direct formats or looks up the nearest palette entry. solidPattern builds on it:
 * for highlight modes it pairs the color with a second value and a mask, and on palette targets
 * that dither solids it hands off to ditheredSolid. ditheredSolid picks two palette entries and
 * chooses a mask from kSolidDitherMasks by how far each entry lies from the color.
 */
#include "render/solid_pattern.h"

#include <cstdlib>

#include "render/highlight.h"
#include "render/palette.h"
#include "render/pixel_format_16.h"

namespace vexa {

// Indexed by a dither level. The 1-bit path produces levels 0 to 16 and the palette path 0 to 15.
const uint16_t kSolidDitherMasks[17] = {0xFFFF, 0x7FFF, 0x7FDF, 0x5FDF, 0x5F5F, 0x5B5F, 0x5B5E, 0x5A5E, 0x5A5A,
                                        0x1A5A, 0x1A4A, 0x0A4A, 0x0A0A, 0x020A, 0x0208, 0x0008, 0x0000};

namespace {

constexpr uint16_t kCheckerboard = 0xA5A5;

// Clamps each channel to 0..255 before the inverse lookup, because callers pass reflected colors
// such as 2 * r - e that can leave that range.
uint32_t nearestIndex(const Palette& palette, int32_t r, int32_t g, int32_t b) {
    auto clamp = [](int32_t v) { return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
    return paletteInverseIndex(palette, clamp(r), clamp(g), clamp(b));
}

// Manhattan distance to a palette entry, whose bytes 0..2 hold blue, green and red, hence the
// reversed indices. Example: color (100, 50, 20) against entry bytes {30, 40, 90} gives 10 + 10 +
// 10 = 30.
int32_t distance(const Palette& palette, uint32_t index, int32_t r, int32_t g, int32_t b) {
    const uint8_t* e = palette.entries[index];
    return std::abs(r - e[2]) + std::abs(g - e[1]) + std::abs(b - e[0]);
}

// Palette targets: two entries mixed so the pattern comes close to the color.
SolidPattern ditheredSolid(const RenderTarget& target, const ChannelColor& color) {
    const Palette& palette = *target.palette;
    int32_t r = static_cast<int32_t>(channelByte(color.red)), g = static_cast<int32_t>(channelByte(color.green)),
            b = static_cast<int32_t>(channelByte(color.blue));
    SolidPattern pattern;
    // 1-bit targets mix the entries nearest black and white, and the channel sum picks the mask.
    // White gives (765 + 3) / 48 = 16, black 3 / 48 = 0, and grey 128 gives 387 / 48 = 8.
    if (target.format == kPixelFormat1Bit) {
        pattern.a = nearestIndex(palette, 0, 0, 0);
        pattern.b = nearestIndex(palette, 255, 255, 255);
        pattern.mask = kSolidDitherMasks[(r + g + b + 3) / 48];
        return pattern;
    }
    uint32_t first = nearestIndex(palette, r, g, b);
    pattern.a = pattern.b = first;
    int32_t error = distance(palette, first, r, g, b);
    // A color within 8 of its nearest entry is drawn plain, with b still equal to a.
    if (error < 8) return pattern;
    // Reflecting the nearest entry through the color finds an entry on the far side, so a mix of
    // the two can land near the color.
    const uint8_t* e = palette.entries[first];
    // The entry on the other side of the color.
    uint32_t second = nearestIndex(palette, 2 * r - e[2], 2 * g - e[1], 2 * b - e[0]);
    int32_t secondError = distance(palette, second, r, g, b);
    // The level grows with the nearest entry's share of the total error. Errors 10 and 30 give 160
    // / 40 = 4, and equal errors give 8. The cap at 15 keeps at least one mask bit set, since
    // index 16 has none. The divisor is at least 8 here.
    int32_t level = 16 * error / (error + secondError);
    pattern.b = second;
    pattern.mask = kSolidDitherMasks[level < 15 ? level : 15];
    return pattern;
}

}  // namespace

// Direct formats need no palette. The 24- and 32-bit formats put the low byte of blue, green, red
// and alpha from the lowest byte up, while 555 and 565 drop alpha. Every other format goes through
// the palette and yields 0 without one.
uint32_t targetPixelValue(const RenderTarget& target, const ChannelColor& c) {
    switch (target.format) {
    case kPixelFormat555:
        return encode555(c.red, c.green, c.blue, 0);
    case kPixelFormat565:
        return encode565(c.red, c.green, c.blue, 0);
    case kPixelFormat24:
    case kPixelFormat32:
    case kPixelFormat32Alternate:
        return (c.blue & 0xFFu) | ((c.green & 0xFFu) << 8) | ((c.red & 0xFFu) << 16) | ((c.alpha & 0xFFu) << 24);
    default:
        if (!target.palette) return 0;
        return paletteInverseIndex(*target.palette, channelByte(c.red), channelByte(c.green), channelByte(c.blue));
    }
}

SolidPattern solidPattern(const RenderTarget& target, const ChannelColor& color, uint8_t highlightMode,
                          bool ditherSolids) {
    SolidPattern pattern;
    pattern.a = pattern.b = targetPixelValue(target, color);
    // Mode 1 pairs the color with white under kCheckerboard. Modes 2 and 3 pair it with an
    // inverted color, with kHighlightMask or a zero mask respectively. Other modes keep the plain
    // color unless palette dithering applies.
    switch (highlightMode) {
    case 1:
        pattern.b = targetPixelValue(target, ChannelColor{255, 255, 255, 0});
        pattern.mask = kCheckerboard;
        break;
    case 2:
    case 3:
        pattern.b = targetPixelValue(target, ChannelColor{static_cast<uint16_t>(255 - channelByte(color.blue)),
                                                          static_cast<uint16_t>(255 - channelByte(color.green)),
                                                          static_cast<uint16_t>(255 - channelByte(color.red)),
                                                          color.alpha});
        pattern.mask = highlightMode == 2 ? kHighlightMask : 0;
        break;
    default:
        // Dithering replaces the whole pattern, so only non-highlight modes dither. ditheredSolid
        // dereferences the palette, hence the null check.
        if (ditherSolids && target.palette && isPaletteFormat(target.format)) pattern = ditheredSolid(target, color);
        break;
    }
    return pattern;
}

}  // namespace vexa
