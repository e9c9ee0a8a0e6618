/*
 * Builds the palettes of palette targets: the standard palettes of the 1, 2, 4 and 8-bit formats
 * and the 4096-cell inverse table that maps a color, reduced to 4 bits per channel, to its nearest
 * entry. makeStandardPalette first zeroes the whole palette. It then fills the entries through
 * setEntry and passes the number filled to buildPaletteInverse, so paletteInverseIndex lookups see
 * only real entries.
 */
#include "render/palette.h"

#include <cstring>

namespace vexa {

namespace {

// Entries are stored blue, green, red, then 255, so entries[i][0] is blue; palette readers take
// the fourth byte as alpha.
void setEntry(Palette& p, int32_t i, uint32_t r, uint32_t g, uint32_t b) {
    p.entries[i][0] = static_cast<uint8_t>(b);
    p.entries[i][1] = static_cast<uint8_t>(g);
    p.entries[i][2] = static_cast<uint8_t>(r);
    p.entries[i][3] = 255;
}

}  // namespace

void buildPaletteInverse(Palette& p, int32_t count) {
    // Keeping count in 1..256 means at least entry 0 is searched and the search never reads past
    // 256 entries; with count 0 every cell maps to index 0.
    if (count < 1) count = 1;
    if (count > 256) count = 256;
    for (int32_t cell = 0; cell < 4096; ++cell) {
        // Bits 8-11 are red, 4-7 green and 0-3 blue, and each 4-bit level times 17 spans 0..255;
        // cell 0x8F0 gives r 136, g 255, b 0.
        int32_t r = ((cell >> 8) & 15) * 17, g = ((cell >> 4) & 15) * 17, b = (cell & 15) * 17;
        int32_t best = 0;
        int32_t bestDistance = INT32_MAX;
        for (int32_t i = 0; i < count; ++i) {
            int32_t db = b - p.entries[i][0], dg = g - p.entries[i][1], dr = r - p.entries[i][2];
            // The largest distance is 3 * 255 * 255 = 195075, well inside int32.
            int32_t distance = dr * dr + dg * dg + db * db;
            if (distance < bestDistance) {
                bestDistance = distance;
                best = i;
            }
        }
        p.inverse[cell] = static_cast<uint8_t>(best);
    }
}

bool makeStandardPalette(Palette& p, int32_t format) {
    // Entries past count stay all zero, and if the format is rejected the inverse table stays all
    // zero.
    std::memset(&p, 0, sizeof(p));
    int32_t count = 0;
    switch (format) {
    case kPixelFormat1Bit:
        setEntry(p, 0, 0, 0, 0);
        setEntry(p, 1, 255, 255, 255);
        count = 2;
        break;
    case kPixelFormat2Bit:
        // The levels are 0, 85, 170 and 255.
        for (int32_t i = 0; i < 4; ++i) setEntry(p, i, i * 85, i * 85, i * 85);
        count = 4;
        break;
    case kPixelFormat4Bit: {
        // The cube corners at half and full intensity, with two grays between.
        static const uint8_t colors[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                              {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                              {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                              {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
        // The table rows are red, green, blue triples, passed in setEntry's r, g, b order.
        for (int32_t i = 0; i < 16; ++i) setEntry(p, i, colors[i][0], colors[i][1], colors[i][2]);
        count = 16;
        break;
    }
    case kPixelFormat8Bit:
        // Six levels of 51 give 0..255, and entry r * 36 + g * 6 + b fills indices 0..215.
        for (int32_t r = 0; r < 6; ++r) {
            for (int32_t g = 0; g < 6; ++g) {
                for (int32_t b = 0; b < 6; ++b) setEntry(p, count++, r * 51, g * 51, b * 51);
            }
        }
        // Grays between the cube's six.
        for (int32_t i = 0; count < 256; ++i) {
            // The 40 remaining entries get (i + 1) * 255 / 41, from 6 at i = 0 to 248 at i = 39;
            // dividing by 41 leaves out 0 and 255, which the cube already has.
            int32_t v = (i + 1) * 255 / 41;
            setEntry(p, count++, v, v, v);
        }
        break;
    default:
        return false;
    }
    // The inverse is built only over the count entries just set.
    buildPaletteInverse(p, count);
    return true;
}

}  // namespace vexa
