/*
 * Checks the decoding of lossless bitmap tags in both forms. It covers color-mapped 8-bit pixels
 * with three-byte or four-byte palette entries, 15-bit words, 32-bit pixels, row padding, palettes
 * or pixel data cut short or damaged, refused headers, and the limits on row size and allocation.
 * Decoded defines one character with id 7 from a tag body, decodes it at once and keeps the
 * status. The bodies come from losslessBody, whose header is the format byte, a 16-bit width and
 * height and, for color-mapped data, the entry count minus one. The first form reports no alpha,
 * while the second reports it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "bitmaps/bitmap_fixture.h"

namespace vexa::test {
namespace {

struct Decoded {
    MovieBitmaps movie;
    TagBuffer tags;
    BitmapCharacter* character = nullptr;
    // The status stays failed when defineAt gives no character and nothing is decoded.
    BitmapDecode status = BitmapDecode::failed;

    Decoded(int32_t code, const std::vector<uint8_t>& body) {
        int32_t at = tags.add(code, 7, body);
        character = defineAt(movie, tags, at);
        // defineAt may return null, and ensureDecoded is then skipped.
        if (character) status = ensureDecoded(*character, tags.at(at));
    }
    ~Decoded() { freeBitmapCharacter(character); }
    const Bitmap& bitmap() const { return character->bitmap; }
};

TEST(Lossless, ColorMappedRowsArePaddedToFourBytes) {
    // Width 5: rows of 8 bytes.
    std::vector<uint8_t> palette = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    // The bytes 9 are not valid indexes, and they fall only in the padding of each row.
    std::vector<uint8_t> rows = {0, 1, 2, 1, 0, 9, 9, 9, 2, 2, 2, 2, 1, 9, 9, 9};
    Decoded d(kTagBitsLossless, losslessBody(kBitmap8Bit, 5, 2, palette, 3, rows));
    ASSERT_EQ(d.status, BitmapDecode::ready);
    const Bitmap& b = d.bitmap();
    EXPECT_EQ(b.format, kBitmap8Bit);
    EXPECT_EQ(b.rowBytes, 8);
    // At 8 bytes a row, pixels[4] is the last pixel of row 0 and pixels[12] the last pixel of row
    // 1.
    EXPECT_EQ(b.pixels[4], 0);
    EXPECT_EQ(b.pixels[8 + 4], 1);
    ASSERT_NE(b.palette, nullptr);
    EXPECT_EQ(b.palette->count, 3u);
    // Stored blue, green, red, alpha.
    const uint8_t red[4] = {0, 0, 255, 255}, blue[4] = {255, 0, 0, 255};
    EXPECT_EQ(std::memcmp(b.palette->entries[0], red, 4), 0);
    EXPECT_EQ(std::memcmp(b.palette->entries[2], blue, 4), 0);
    EXPECT_FALSE(b.hasAlpha);
}

TEST(Lossless, PaletteAlphaOfTheSecondForm) {
    std::vector<uint8_t> palette = {10, 20, 30, 255, 5, 6, 7, 128};
    // A single index padded with three bytes, because a 1-pixel row still takes 4 bytes.
    Decoded d(kTagBitsLossless2, losslessBody(kBitmap8Bit, 1, 1, palette, 2, {1, 0, 0, 0}));
    ASSERT_EQ(d.status, BitmapDecode::ready);
    // The entry red 5, green 6, blue 7, alpha 128 is stored in blue, green, red, alpha order.
    const uint8_t second[4] = {7, 6, 5, 128};
    EXPECT_EQ(std::memcmp(d.bitmap().palette->entries[1], second, 4), 0);
    EXPECT_TRUE(d.bitmap().hasAlpha);
}

TEST(Lossless, FullPaletteHasCountByte255) {
    std::vector<uint8_t> palette;
    for (int i = 0; i < 256; ++i) palette.insert(palette.end(), {static_cast<uint8_t>(i), 0, 0});
    std::vector<uint8_t> body = losslessBody(kBitmap8Bit, 4, 1, palette, 256, {255, 0, 128, 1});
    // Byte 5 follows the format byte and the two 16-bit sizes, and 256 entries are written there
    // as 255.
    EXPECT_EQ(body[5], 255);
    Decoded d(kTagBitsLossless, body);
    ASSERT_EQ(d.status, BitmapDecode::ready);
    EXPECT_EQ(d.bitmap().palette->count, 256u);
    // Entry 255 was given red 255, which is stored at byte 2.
    EXPECT_EQ(d.bitmap().palette->entries[255][2], 255);
}

TEST(Lossless, FifteenBitPixelsAreSwappedIntoWords) {
    // Width 3: rows of 8 bytes; the data holds each pixel high byte first.
    std::vector<uint8_t> rows = {0x7F, 0xFF, 0x00, 0x1F, 0x7C, 0x00, 0xEE, 0xEE};
    Decoded d(kTagBitsLossless, losslessBody(kBitmap555, 3, 1, {}, 0, rows));
    ASSERT_EQ(d.status, BitmapDecode::ready);
    const Bitmap& b = d.bitmap();
    EXPECT_EQ(b.rowBytes, 8);
    const uint16_t* words = reinterpret_cast<const uint16_t*>(b.pixels);
    EXPECT_EQ(words[0], 0x7FFF);
    EXPECT_EQ(words[1], 0x001F);
    EXPECT_EQ(words[2], 0x7C00);
}

TEST(Lossless, ThirtyTwoBitPixelsBecomeBlueGreenRedAlpha) {
    // The data holds alpha, red, green, blue.
    std::vector<uint8_t> rows = {0x00, 1, 2, 3, 0x80, 0x40, 0x20, 0x10};
    Decoded plain(kTagBitsLossless, losslessBody(kBitmap32, 2, 1, {}, 0, rows));
    ASSERT_EQ(plain.status, BitmapDecode::ready);
    // In the first form, the alpha byte 0 is not forced to 255.
    EXPECT_EQ(texel(plain.bitmap(), 0, 0), 0x00010203u);  // the fourth byte stays as stored
    EXPECT_FALSE(plain.bitmap().hasAlpha);
    Decoded alpha(kTagBitsLossless2, losslessBody(kBitmap32, 2, 1, {}, 0, rows));
    ASSERT_EQ(alpha.status, BitmapDecode::ready);
    EXPECT_EQ(texel(alpha.bitmap(), 1, 0), 0x80402010u);
    EXPECT_TRUE(alpha.bitmap().hasAlpha);
}

TEST(Lossless, TruncatedOrDamagedDataKeepsWhatWasInflated) {
    std::vector<uint8_t> rows(4 * 8 * 8);
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i * 7 + 1);
    std::vector<uint8_t> body = losslessBody(kBitmap32, 8, 8, {}, 0, rows);
    // Alpha 1, red 8, green 15, blue 22 in the data.
    const uint32_t first = 22u | (15u << 8) | (8u << 16) | (1u << 24);
    Decoded whole(kTagBitsLossless2, body);
    ASSERT_EQ(whole.status, BitmapDecode::ready);
    // The first pixel's bytes are i * 7 + 1 for i from 0 to 3, that is 1, 8, 15 and 22.
    EXPECT_EQ(texel(whole.bitmap(), 0, 0), first);
    EXPECT_NE(texel(whole.bitmap(), 7, 7), 0u);
    std::vector<uint8_t> half(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(body.size() / 2));
    Decoded cut(kTagBitsLossless2, half);
    // Half the body still decodes to ready. The first pixels are present, and the last texel is 0
    // because it was never inflated.
    ASSERT_EQ(cut.status, BitmapDecode::ready);
    EXPECT_EQ(texel(cut.bitmap(), 0, 0), first);
    EXPECT_EQ(texel(cut.bitmap(), 7, 7), 0u);
    // These five bytes are only the format byte, width and height, with no compressed data. The
    // decode is still ready and every pixel is zero.
    std::vector<uint8_t> headerOnly(body.begin(), body.begin() + 5);
    Decoded none(kTagBitsLossless2, headerOnly);
    ASSERT_EQ(none.status, BitmapDecode::ready);
    EXPECT_EQ(texel(none.bitmap(), 0, 0), 0u);
    std::vector<uint8_t> damaged = body;
    // The flips start at byte 9, past the header, and hit every third byte of the compressed
    // stream. The decode still reports ready and keeps the width from the header.
    for (size_t i = 9; i < damaged.size(); i += 3) damaged[i] ^= 0x5A;
    Decoded broken(kTagBitsLossless2, damaged);
    EXPECT_EQ(broken.status, BitmapDecode::ready);
    EXPECT_EQ(broken.bitmap().width, 8);
}

TEST(Lossless, PaletteShorterThanItsCount) {
    // Three entries announced, the stream ends within the second.
    std::vector<uint8_t> data = {255, 0, 0, 0, 255};
    // The header is built by hand: format, width 2 (bytes 2, 0), height 1 (bytes 1, 0), and count
    // byte 2, which means three entries.
    std::vector<uint8_t> body = {kBitmap8Bit, 2, 0, 1, 0, 2};
    std::vector<uint8_t> z = deflateBytes(data);
    body.insert(body.end(), z.begin(), z.end());
    Decoded opaque(kTagBitsLossless, body);
    ASSERT_EQ(opaque.status, BitmapDecode::ready);
    const Bitmap& b = opaque.bitmap();
    EXPECT_EQ(b.palette->entries[0][2], 255);
    EXPECT_EQ(b.palette->entries[1][1], 255);
    EXPECT_EQ(b.palette->entries[2][3], 255);  // not reached: opaque black
    EXPECT_FALSE(b.hasAlpha);
    EXPECT_EQ(b.pixels[0], 0);
    Decoded clear(kTagBitsLossless2, body);
    // In the second form the unread entry is transparent, with alpha 0, rather than opaque black.
    EXPECT_EQ(clear.bitmap().palette->entries[2][3], 0);
    EXPECT_TRUE(clear.bitmap().hasAlpha);
}

TEST(Lossless, BadHeadersDecodeNothing) {
    struct Case {
        const char* what;
        std::vector<uint8_t> body;
    } cases[] = {
        {"empty", {}},
        {"short header", {kBitmap32, 2, 0}},
        {"zero width", losslessBody(kBitmap32, 0, 4, {}, 0, {})},
        {"zero height", losslessBody(kBitmap555, 4, 0, {}, 0, {})},
        {"huge", losslessBody(kBitmap32, 65535, 65535, {}, 0, {1, 2, 3})},
        {"one bit", losslessBody(kBitmap1Bit, 8, 8, {}, 0, {1})},
        {"unknown format", losslessBody(9, 8, 8, {}, 0, {1})},
    };
    for (const Case& c : cases) {
        Decoded d(kTagBitsLossless, c.body);
        if (!d.character) continue;  // shorter than an id: not defined at all
        EXPECT_EQ(d.status, BitmapDecode::failed) << c.what;
        EXPECT_EQ(d.bitmap().pixels, nullptr) << c.what;
    }
}

TEST(Lossless, RowSizesThatOverflowAreRefused) {
    // 65535 times 4 is 262140. 0x40000000 times 4 is 2^32, which does not fit, so the answer is
    // -1.
    EXPECT_EQ(bitmapRowBytes(kBitmap32, 65535), 262140);
    EXPECT_EQ(bitmapRowBytes(kBitmap32, 0x40000000), -1);
    EXPECT_EQ(bitmapRowBytes(kBitmap555, 3), 8);
    EXPECT_EQ(bitmapRowBytes(kBitmap8Bit, 5), 8);
    // Rows of sub-byte pixels are also rounded up to 4 bytes. 33 one-bit pixels (33 bits), 17
    // two-bit pixels (34 bits) and 9 four-bit pixels (36 bits) each need 5 bytes, which becomes 8.
    EXPECT_EQ(bitmapRowBytes(kBitmap1Bit, 33), 8);
    EXPECT_EQ(bitmapRowBytes(kBitmap2Bit, 17), 8);
    EXPECT_EQ(bitmapRowBytes(kBitmap4Bit, 9), 8);
    Bitmap b;
    // A row size that overflows is refused, however large the limit.
    EXPECT_FALSE(allocateBitmapPixels(b, kBitmap32, 0x40000000, 1, int64_t(1) << 40));
    EXPECT_FALSE(allocateBitmapPixels(b, kBitmap32, 1000, 1000, 999999));
    // The limit is met exactly at width times height, 1000 times 1000 = 1000000, so 999999 refuses
    // the same picture.
    EXPECT_TRUE(allocateBitmapPixels(b, kBitmap32, 1000, 1000, 1000000));
    // Frees the pixels of the one allocation that succeeded.
    freeBitmapPixels(b);
}

}  // namespace
}  // namespace vexa::test
