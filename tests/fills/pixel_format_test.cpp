/*
 * Tests how colors reach each pixel format: writeBlock pushes one ChannelColor through a format's
 * span writer, and the checks read the stored value with Surface::raw or the color with
 * Surface::at. The cases cover 16-bit packing and read-back, truncation without dither, ordered
 * and error-diffusion dither, palette lookup through the inverse table, sub-byte packing, and the
 * two-entry patterns that solidPattern builds for solids and highlights. Expected values are
 * computed from shifts, the dither tables and the palette inverse, so any writer change shows up
 * as a mismatch.
 */
#include <gtest/gtest.h>

#include "render/dither.h"
#include "render/palette.h"
#include "render/solid_pattern.h"
#include "support/fill_scene.h"

namespace vexa::test {
namespace {

// ChannelColor holds blue first; this helper takes red first so the tests read naturally, and
// alpha defaults to opaque.
ChannelColor color(uint16_t r, uint16_t g, uint16_t b, uint16_t a = 255) { return ChannelColor{b, g, r, a}; }

// Writes one color over a width x height block through the format's span writer.
void writeBlock(Surface& s, const ChannelColor& c) {
    // The scalar writer, called once per row over the full width.
    const PixelFormatProcs* procs = pixelFormatProcs(s.target().format, false);
    std::vector<ChannelColor> row(static_cast<size_t>(s.target().width), c);
    for (int32_t y = 0; y < s.target().height; ++y) procs->writeSpan(s.target(), y, 0, s.target().width, row.data());
}

TEST(PixelFormats, SixteenBitReadBack) {
    Surface s555(kPixelFormat555, 2, 1), s565(kPixelFormat565, 2, 1);
    auto* p555 = reinterpret_cast<uint16_t*>(s555.target().bits);
    auto* p565 = reinterpret_cast<uint16_t*>(s565.target().bits);
    // All three 5-bit fields at 31: white.
    p555[0] = 0x7FFF;
    p555[1] = (12 << 10) | (0 << 5) | 1;
    p565[0] = 0xFFFF;
    p565[1] = (12 << 11) | (12 << 5) | 0;
    EXPECT_EQ(s555.at(0, 0), rgb(255, 255, 255));
    // Five-bit channels come back as c << 3 | 7, so 12 gives 103, 1 gives 15 and 31 gives 255.
    EXPECT_EQ(s555.at(1, 0), rgb(103, 0, 15));
    EXPECT_EQ(s565.at(0, 0), rgb(255, 255, 255));
    EXPECT_EQ(s565.at(1, 0), rgb(103, 51, 0));  // green 12 << 2 | 3
}

TEST(PixelFormats, WritesTruncateWithoutDither) {
    struct Case {
        int32_t format;
        ChannelColor in;
        uint32_t raw;
    } cases[] = {{kPixelFormat555, color(255, 128, 7), (31u << 10) | (16u << 5) | 0u},
                 {kPixelFormat565, color(255, 128, 7), (31u << 11) | (32u << 5) | 0u},
                 {kPixelFormat24, color(1, 2, 3, 0), 0x010203u},
                 {kPixelFormat32, color(1, 2, 3, 4), 0x04010203u},
                 {kPixelFormat32Alternate, color(1, 2, 3, 4), 0x04010203u}};
    for (const Case& c : cases) {
        Surface s(c.format, 3, 1);
        writeBlock(s, c.in);
        // Pixel 2 is the last one, so the span covered the full width.
        EXPECT_EQ(s.raw(2, 0), c.raw) << c.format;
    }
    Surface s24(kPixelFormat24, 1, 1);
    writeBlock(s24, color(1, 2, 3, 0));
    EXPECT_EQ(s24.at(0, 0), rgb(1, 2, 3));  // read back opaque
}

TEST(PixelFormats, SixteenBitOrderedDither) {
    for (int32_t format : {kPixelFormat555, kPixelFormat565}) {
        Surface s(format, 4, 4);
        s.target().ditherMode = kDitherOrdered;
        // Origin 0 makes the table column equal to x.
        s.target().xOrigin = 0;
        writeBlock(s, color(100, 100, 250));
        for (int32_t y = 0; y < 4; ++y) {
            for (int32_t x = 0; x < 4; ++x) {
                uint32_t d = kDither4[y * 4 + x];
                // The dither value is added before the shift; blue is clamped at 31 because 250 +
                // d can pass 255, while red and green at 100 never overflow.
                uint32_t r = (100 + d) >> 3, b = std::min<uint32_t>(31, (250 + d) >> 3);
                uint32_t expected = format == kPixelFormat555 ? (r << 10) | (((100 + d) >> 3) << 5) | b
                                                              : (r << 11) | (((100 + d) >> 2) << 5) | b;
                ASSERT_EQ(s.raw(x, y), expected) << format << " " << x << "," << y;
            }
        }
    }
}

TEST(PixelFormats, DitherPatternsFollowTheOriginAndPhase) {
    Surface a(kPixelFormat555, 8, 4), b(kPixelFormat555, 8, 4);
    a.target().ditherMode = b.target().ditherMode = kDitherOrdered;
    // yPhase 1 shifts the pattern by one row, so row 0 of b must equal row 1 of a.
    b.target().yPhase = 1;
    writeBlock(a, color(100, 100, 100));
    writeBlock(b, color(100, 100, 100));
    for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(b.raw(x, 0), a.raw(x, 1)) << x;
}

TEST(PixelFormats, PaletteWritesFindTheNearestEntry) {
    for (int32_t format : {kPixelFormat1Bit, kPixelFormat2Bit, kPixelFormat4Bit, kPixelFormat8Bit}) {
        // Width 11 leaves the last byte of a sub-byte row only partly used.
        Surface s(format, 11, 2);
        writeBlock(s, color(255, 255, 255));
        EXPECT_EQ(s.at(10, 1), rgb(255, 255, 255)) << format;
        writeBlock(s, color(0, 0, 0));
        EXPECT_EQ(s.at(10, 1), rgb(0, 0, 0)) << format;
        // Black's 12-bit inverse index is 0, so the raw value is whatever entry inverse[0] names.
        EXPECT_EQ(s.raw(9, 0), s.target().palette->inverse[0]);
    }
    Surface s(kPixelFormat8Bit, 2, 1);
    writeBlock(s, color(51, 102, 255));
    EXPECT_EQ(s.at(0, 0), rgb(51, 102, 255));  // on the color cube
    Surface four(kPixelFormat4Bit, 3, 1);
    writeBlock(four, color(250, 5, 0));
    // A near-red color snaps to the palette's pure red.
    EXPECT_EQ(four.at(2, 0), rgb(255, 0, 0));
}

TEST(PixelFormats, SubBytePixelsPackMostSignificantFirst) {
    Surface s(kPixelFormat1Bit, 10, 1);
    std::vector<ChannelColor> row(10, color(0, 0, 0));
    // One bit per pixel, first pixel in the top bit: pixels 0 and 2 give 1010 0000 = 0xA0, pixel 9
    // is bit 6 of the next byte = 0x40.
    row[0] = row[2] = row[9] = color(255, 255, 255);
    pixelFormatProcs(kPixelFormat1Bit, false)->writeSpan(s.target(), 0, 0, 10, row.data());
    EXPECT_EQ(s.target().bits[0], 0xA0);
    EXPECT_EQ(s.target().bits[1], 0x40);
    Surface two(kPixelFormat2Bit, 5, 1);
    std::vector<ChannelColor> grays = {color(0, 0, 0), color(85, 85, 85), color(170, 170, 170), color(255, 255, 255),
                                       color(85, 85, 85)};
    pixelFormatProcs(kPixelFormat2Bit, false)->writeSpan(two.target(), 0, 0, 5, grays.data());
    // Grays 0, 1, 2, 3 pack as 00 01 10 11 = 0x1B; the fifth pixel, 1, lands in the top two bits
    // of byte 1 = 0x40.
    EXPECT_EQ(two.target().bits[0], 0x1B);
    EXPECT_EQ(two.target().bits[1], 0x40);
}

TEST(PixelFormats, PaletteOrderedDither) {
    Surface s(kPixelFormat8Bit, 8, 8);
    s.target().ditherMode = kDitherOrdered;
    writeBlock(s, color(30, 100, 200));
    const Palette& palette = *s.target().palette;
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            uint32_t d = kDither8[y * 8 + x];
            // Each channel's level is (c + d) >> 4 clamped to 15; with d = 0 the levels are 1, 6
            // and 12, giving inverse index 0x16C.
            auto level = [d](uint32_t c) { return std::min<uint32_t>(15, (c + d) >> 4); };
            ASSERT_EQ(s.raw(x, y), palette.inverse[(level(30) << 8) | (level(100) << 4) | level(200)]) << x << "," << y;
        }
    }
}

TEST(PixelFormats, ErrorDiffusionCarriesWhatTheEntryMisses) {
    Surface s(kPixelFormat1Bit, 64, 64);
    ErrorDiffusion diffusion;
    ASSERT_TRUE(reserveErrorDiffusion(diffusion, 64));
    s.target().ditherMode = kDitherDiffusion;
    // The diffusion buffer is reserved for the 64-pixel width and must stay alive while writes use
    // it.
    s.target().diffusion = &diffusion;
    writeBlock(s, color(128, 128, 128));
    // Row 0 by hand: 128 + noise 7 -> white, error -127 (-64 on); 64 -> black, +32 on;
    // 160 -> white, -48 on; 80 + 7 -> black.
    EXPECT_EQ(s.raw(0, 0), 1u);
    EXPECT_EQ(s.raw(1, 0), 0u);
    EXPECT_EQ(s.raw(2, 0), 1u);
    EXPECT_EQ(s.raw(3, 0), 0u);
    int32_t white = 0;
    for (int32_t y = 0; y < 64; ++y) {
        for (int32_t x = 0; x < 64; ++x) white += static_cast<int32_t>(s.raw(x, y));
    }
    // Over the whole block the share of white pixels must come within 0.03 of 128 / 255.
    EXPECT_NEAR(white / 4096.0, 128.0 / 255.0, 0.03);
    // Pairs with reserveErrorDiffusion above.
    freeErrorDiffusion(diffusion);
}

TEST(SolidPatterns, PaletteTargetsDitherSolidsBetweenTwoEntries) {
    // Gray 100 between black and white: nearest black (E = 300), second white (E2 = 465),
    // level 16 * 300 / 765 = 6: mask 0x5B5E with black on the set bits.
    Surface s(kPixelFormat8Bit, 4, 4);
    // A two-entry palette: entry 0 stays black from zero-initialisation, entry 1 is set to white.
    Palette palette{};
    palette.entries[1][0] = palette.entries[1][1] = palette.entries[1][2] = 255;
    buildPaletteInverse(palette, 2);
    // The target now points at this local palette instead of its own.
    s.target().palette = &palette;
    SolidPattern pattern = solidPattern(s.target(), color(100, 100, 100), 0, true);
    EXPECT_EQ(pattern.a, 0u);
    EXPECT_EQ(pattern.b, 1u);
    EXPECT_EQ(pattern.mask, 0x5B5E);
    // Close enough to an entry (E < 8): one entry.
    pattern = solidPattern(s.target(), color(253, 254, 255), 0, true);
    EXPECT_EQ(pattern.mask, 0xFFFF);
    EXPECT_EQ(pattern.a, 1u);
    // With the last argument false there is no dither, so one entry fills the whole mask.
    pattern = solidPattern(s.target(), color(100, 100, 100), 0, false);
    EXPECT_EQ(pattern.mask, 0xFFFF);
    // One bit per pixel: black and white by brightness, (300 + 3) / 48 = 6.
    Surface mono(kPixelFormat1Bit, 4, 4);
    pattern = solidPattern(mono.target(), color(100, 100, 100), 0, true);
    EXPECT_EQ(pattern.a, 0u);
    EXPECT_EQ(pattern.b, 1u);
    EXPECT_EQ(pattern.mask, kSolidDitherMasks[6]);
}

TEST(SolidPatterns, DrawnPatternTilesFromTheOrigin) {
    FillScene scene;
    scene.rectangle(0, 0, 8, 8, solidFill(packRGBA(100, 100, 100)), 1);
    Surface s(kPixelFormat1Bit, 8, 8);
    draw(s, scene, DrawSettings{.background = std::nullopt});
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            // The mask is indexed by (y & 3) * 4 + (x & 3), so the same 4x4 tile repeats from the
            // origin; set bits draw black, stored as 0.
            bool set = (0x5B5E >> ((y & 3) * 4 + (x & 3))) & 1;
            ASSERT_EQ(s.raw(x, y), set ? 0u : 1u) << x << "," << y;
        }
    }
}

TEST(SolidPatterns, Highlights) {
    Surface s(kPixelFormat32, 4, 4);
    ChannelColor c = color(10, 20, 30);
    SolidPattern one = solidPattern(s.target(), c, 1, true);
    EXPECT_EQ(one.a, rgb(10, 20, 30));
    // Mode 1 pairs the color with white at alpha 0 under mask 0xA5A5.
    EXPECT_EQ(one.b, argb(0, 255, 255, 255));
    EXPECT_EQ(one.mask, 0xA5A5);
    SolidPattern two = solidPattern(s.target(), c, 2, true);
    // Mode 2 takes 255 minus each channel for b.
    EXPECT_EQ(two.b, rgb(245, 235, 225));
    EXPECT_EQ(two.mask, 0x7FDF);
    // Clear mask bits take b, so mask 0 from mode 3 gives b on every pixel, as the next test
    // draws.
    EXPECT_EQ(solidPattern(s.target(), c, 3, true).mask, 0);
    // Sixteen-bit targets hold the truncated color; no dither for solids.
    Surface wide(kPixelFormat555, 1, 1);
    // 255 >> 3 = 31, 8 >> 3 = 1, 15 >> 3 = 1.
    EXPECT_EQ(solidPattern(wide.target(), color(255, 8, 15), 0, true).a, (31u << 10) | (1u << 5) | 1u);
}

TEST(SolidPatterns, HighlightedSolidDrawsItsPattern) {
    FillScene scene;
    Paint* p = scene.rectangle(0, 0, 4, 4, solidFill(packRGBA(10, 20, 30)), 1);
    p->highlightMode = 3;
    Surface s(kPixelFormat32, 4, 4);
    draw(s, scene, DrawSettings{.background = std::nullopt});
    EXPECT_EQ(s.at(1, 1), rgb(245, 235, 225));
}

TEST(Palettes, InverseTableFindsTheNearestEntry) {
    Palette palette{};
    const uint8_t entries[3][3] = {{0, 0, 0}, {0, 0, 255}, {200, 200, 200}};  // blue, green, red
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 3; ++k) palette.entries[i][k] = entries[i][k];
    }
    buildPaletteInverse(palette, 3);
    // paletteInverseIndex takes red, green, blue while entries store blue first, so (255, 0, 0)
    // finds entry 1 and light gray finds entry 2.
    EXPECT_EQ(paletteInverseIndex(palette, 0, 0, 0), 0u);
    EXPECT_EQ(paletteInverseIndex(palette, 255, 0, 0), 1u);
    EXPECT_EQ(paletteInverseIndex(palette, 190, 190, 210), 2u);
    EXPECT_EQ(paletteInverseIndex(palette, 40, 40, 40), 0u);
}

TEST(Palettes, StandardPalettesAreOpaqueAndHoldBlackAndWhite) {
    // Formats 0 to 3 all get a standard palette in which black and white are found and white is
    // opaque.
    for (int32_t format : {0, 1, 2, 3}) {
        Palette p;
        ASSERT_TRUE(makeStandardPalette(p, format));
        uint32_t black = paletteInverseIndex(p, 0, 0, 0), white = paletteInverseIndex(p, 255, 255, 255);
        EXPECT_EQ(p.entries[black][0] + p.entries[black][1] + p.entries[black][2], 0);
        EXPECT_EQ(p.entries[white][0] + p.entries[white][1] + p.entries[white][2], 765);
        EXPECT_EQ(p.entries[white][3], 255);
    }
    Palette p;
    // A 16-bit format has no standard palette.
    EXPECT_FALSE(makeStandardPalette(p, kPixelFormat555));
}

TEST(PixelFormats, PaletteTargetWithoutPaletteDrawsNothing) {
    FillScene scene;
    scene.rectangle(0, 0, 4, 4, solidFill(packRGBA(255, 255, 255)), 1);
    Surface s(kPixelFormat8Bit, 4, 4);
    s.target().palette = nullptr;
    draw(s, scene);
    // Byte 5 stays 0 because a palette format with a null palette draws nothing.
    EXPECT_EQ(s.target().bits[5], 0);
}

}  // namespace
}  // namespace vexa::test
