/*
 * Decodes one bitmap of each stored kind and checks how they draw. The seven kinds are a JPEG, a
 * JPEG with an alpha plane, color-mapped lossless bitmaps with three-byte and four-byte palettes,
 * 15-bit words, and 32-bit pixels in both lossless forms. DecodedSet must be built first. Its fill
 * then registers each decoded bitmap under its character id and adds the 8-pixel-wide rectangle
 * that shows it, so the seven lie side by side across 56 by 8 pixels. The first test predicts
 * every pixel of a 32-bit target from the decoded bitmap itself. The second draws into every pixel
 * format and compares the result with the 32-bit drawing, reduced span by span through that
 * format's own writer.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "bitmaps/bitmap_fixture.h"
#include "support/fill_scene.h"

namespace vexa::test {
namespace {

// Decoded bitmaps of every kind, drawn 1:1 as clamped fills side by side.
struct DecodedSet {
    MovieBitmaps movie;
    TagBuffer tags;
    std::vector<BitmapCharacter*> characters;

    DecodedSet() {
        JpegPicture picture = flatPicture(8, 8, {200, 60, 30});
        std::vector<uint8_t> jpeg = encodeJpeg(picture);
        std::vector<uint8_t> jpeg3;
        // The body with alpha is the JPEG length as a 32-bit count, then the JPEG bytes, then the
        // deflated alpha plane of 64 values 0, 4, ..., 252.
        putU32(jpeg3, static_cast<uint32_t>(jpeg.size()));
        jpeg3.insert(jpeg3.end(), jpeg.begin(), jpeg.end());
        std::vector<uint8_t> alpha(64);
        for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = static_cast<uint8_t>(i * 4);
        std::vector<uint8_t> plane = deflateBytes(alpha);
        jpeg3.insert(jpeg3.end(), plane.begin(), plane.end());
        std::vector<uint8_t> indexes(64), words(128), argb(256), clearArgb(256);
        for (int i = 0; i < 64; ++i) {
            indexes[static_cast<size_t>(i)] = static_cast<uint8_t>(i % 3);
            // Each word packs i % 32 into bits 10 to 14, 31 - i % 32 into bits 5 to 9 and i / 2
            // (at most 31) into bits 0 to 4, and is stored high byte first. For i = 33 the fields
            // are 1, 30 and 16.
            uint16_t w = static_cast<uint16_t>((i % 32) << 10 | (31 - i % 32) << 5 | (i / 2));
            words[static_cast<size_t>(2 * i)] = static_cast<uint8_t>(w >> 8);
            words[static_cast<size_t>(2 * i + 1)] = static_cast<uint8_t>(w);
            uint8_t a = static_cast<uint8_t>(i * 4);
            // These pixels are stored in the order alpha, red, green, blue, with the alpha byte
            // left at 0. They are added in the first lossless form, so the first test expects them
            // forced opaque because the bitmap reports no alpha.
            const uint8_t opaque[4] = {0, static_cast<uint8_t>(i * 3), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i)};
            // No channel exceeds the alpha here (a/2, a and a/4 under a), so these pixels are
            // already premultiplied.
            const uint8_t clear[4] = {a, static_cast<uint8_t>(a / 2), a, static_cast<uint8_t>(a / 4)};
            for (int k = 0; k < 4; ++k) {
                argb[static_cast<size_t>(4 * i + k)] = opaque[k];
                clearArgb[static_cast<size_t>(4 * i + k)] = clear[k];
            }
        }
        add(kTagBitsJpeg2, jpeg);
        add(kTagBitsJpeg3, jpeg3);
        add(kTagBitsLossless, losslessBody(kBitmap8Bit, 8, 8, {255, 0, 0, 0, 255, 0, 0, 0, 255}, 3, indexes));
        // Palette entries in the second form take four bytes each, and the last of them is fully
        // transparent.
        add(kTagBitsLossless2, losslessBody(kBitmap8Bit, 8, 8, {255, 0, 0, 255, 0, 100, 0, 100, 0, 0, 0, 0}, 3, indexes));
        add(kTagBitsLossless, losslessBody(kBitmap555, 8, 8, {}, 0, words));
        add(kTagBitsLossless, losslessBody(kBitmap32, 8, 8, {}, 0, argb));
        add(kTagBitsLossless2, losslessBody(kBitmap32, 8, 8, {}, 0, clearArgb));
    }
    ~DecodedSet() {
        for (BitmapCharacter* c : characters) freeBitmapCharacter(c);
    }
    void add(int32_t code, const std::vector<uint8_t>& body) {
        // Character ids run 1, 2, ... in the order added, which is the i + 1 that fill uses to
        // name them.
        int32_t at = tags.add(code, static_cast<uint16_t>(characters.size() + 1), body);
        BitmapCharacter* c = defineAt(movie, tags, at);
        EXPECT_EQ(ensureDecoded(*c, tags.at(at)), BitmapDecode::ready) << code;
        characters.push_back(c);
    }
    void fill(FillScene& scene) {
        for (size_t i = 0; i < characters.size(); ++i) {
            uint16_t id = static_cast<uint16_t>(i + 1);
            // The pointer stays usable while the set lives, because characters are freed only in
            // the destructor.
            scene.shelf.bitmaps[id] = &characters[i]->bitmap;
            int32_t x = static_cast<int32_t>(i) * 8;
            // Bitmap i covers x from 8i to 8i + 8, and the fill matrix translates by the same x so
            // that texel (0, 0) lands on the rectangle's left edge. For example, the fifth bitmap
            // (i = 4) spans x 32 to 40.
            scene.rectangle(x, 0, x + 8, 8, bitmapFill(id, fillMatrix(kFixedOne, 0, x, 0), 0x41), 1);
        }
    }
};

TEST(DrawnBitmaps, ThirtyTwoBitTargetShowsTheTexelsOverTheBackground) {
    DecodedSet set;
    FillScene scene;
    set.fill(scene);
    Surface s(kPixelFormat32, 56, 8);
    draw(s, scene, DrawSettings{.background = packRGBA(0, 0, 0)});
    for (size_t i = 0; i < set.characters.size(); ++i) {
        const Bitmap& b = set.characters[i]->bitmap;
        for (int32_t y = 0; y < 8; ++y) {
            for (int32_t x = 0; x < 8; ++x) {
                uint32_t expected;
                if (b.format == kBitmap8Bit) {
                    // For a color-mapped bitmap, the expected value is the indexed palette entry's
                    // four stored bytes read as one word.
                    std::memcpy(&expected, b.palette->entries[b.pixels[y * b.rowBytes + x]], 4);
                } else if (b.format == kBitmap555) {
                    uint16_t w;
                    std::memcpy(&w, b.pixels + y * b.rowBytes + 2 * x, 2);
                    // Widens five bits to eight as 8v + 7 and keeps 0 as 0, so 31 gives 255 and 1
                    // gives 15.
                    auto e = [](uint32_t v) { return v ? 8 * v + 7 : 0; };
                    expected = rgb(e((w >> 10) & 31), e((w >> 5) & 31), e(w & 31));
                } else {
                    // Direct-color texels are taken as read, and they are forced opaque when the
                    // bitmap reports no alpha.
                    expected = texel(b, x, y) | (b.hasAlpha ? 0 : 0xFF000000u);
                }
                // Over black: premultiplied texels show as they are, made opaque.
                ASSERT_EQ(s.at(static_cast<int32_t>(i) * 8 + x, y), expected | 0xFF000000u) << i << " " << x << "," << y;
            }
        }
    }
}

TEST(DrawnBitmaps, EveryFormatDrawsTheReducedPicture) {
    DecodedSet set;
    FillScene scene;
    set.fill(scene);
    DrawSettings settings;
    settings.ditherSolids = false;
    Surface reference(kPixelFormat32, 56, 8);
    // The reference and every per-format draw share the same settings, so the draws differ only in
    // the target format.
    draw(reference, scene, settings);
    for (int32_t format = 0; format < kPixelFormatCount; ++format) {
        Surface s(format, 56, 8);
        draw(s, scene, settings);
        Surface reduced(format, 56, 8);
        const PixelFormatProcs* procs = pixelFormatProcs(format, false);
        for (int32_t y = 0; y < 8; ++y) {
            std::vector<ChannelColor> row(56);
            for (int32_t x = 0; x < 56; ++x) {
                uint32_t p = reference.at(x, y);
                // Each reference word is split into four 16-bit channels, lowest byte first, which
                // is the input the format's span writer takes.
                row[static_cast<size_t>(x)] = ChannelColor{static_cast<uint16_t>(p & 255), static_cast<uint16_t>((p >> 8) & 255),
                                                           static_cast<uint16_t>((p >> 16) & 255), static_cast<uint16_t>(p >> 24)};
            }
            procs->writeSpan(reduced.target(), y, 0, 56, row.data());
            // Writing the reference row through the format's writer must give, pixel for pixel,
            // what the direct draw into that format gave. A failure reports the format and the
            // position.
            for (int32_t x = 0; x < 56; ++x) ASSERT_EQ(s.at(x, y), reduced.at(x, y)) << format << " " << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace vexa::test
