/*
 * Checks the decoding of JPEG bitmaps. The cases are streams with their own tables, streams that
 * rely on tables defined once per movie, JPEG with a deflated alpha plane, truncated or damaged
 * data, and tags not yet fully loaded. Each test defines characters in a Movie, which numbers
 * their ids from 1 and can hand back the tag offset. The test then decodes them through
 * ensureDecoded on the tag at that offset. Colors are compared with near, because JPEG is lossy,
 * while alpha must match exactly. One test also shows that a failed decode frees the pixels of
 * bitmaps that are not locked.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "bitmaps/bitmap_fixture.h"

namespace vexa::test {
namespace {

// Within a few units: JPEG is lossy, flat areas come back nearly exact.
bool near(uint32_t texel, int r, int g, int b, int a = 255, int tolerance = 3) {
    // ch(k) takes byte k of the texel: byte 2 is red, 1 is green, 0 is blue and 3 is alpha. So
    // 0xFFC86428 is near 200, 100, 40 with alpha 255.
    auto ch = [&](int k) { return static_cast<int>((texel >> (8 * k)) & 0xFF); };
    return std::abs(ch(2) - r) <= tolerance && std::abs(ch(1) - g) <= tolerance && std::abs(ch(0) - b) <= tolerance &&
           ch(3) == a;
}

std::vector<uint8_t> jpeg3Body(const std::vector<uint8_t>& jpeg, const std::vector<uint8_t>& alphaZlib) {
    std::vector<uint8_t> body;
    // The JPEG length comes first so the decoder can find where the alpha plane starts. A length
    // past the end is tried at the end of this file.
    putU32(body, static_cast<uint32_t>(jpeg.size()));
    body.insert(body.end(), jpeg.begin(), jpeg.end());
    body.insert(body.end(), alphaZlib.begin(), alphaZlib.end());
    return body;
}

struct Movie {
    MovieBitmaps bitmaps;
    TagBuffer tags;
    std::vector<BitmapCharacter*> characters;
    ~Movie() {
        for (BitmapCharacter* c : characters) freeBitmapCharacter(c);
    }
    // Ids follow the order of definition, starting at 1. The tag offset is written to offset only
    // when a pointer is given.
    BitmapCharacter* define(int32_t code, const std::vector<uint8_t>& body, int32_t* offset = nullptr) {
        int32_t at = tags.add(code, static_cast<uint16_t>(characters.size() + 1), body);
        if (offset) *offset = at;
        characters.push_back(defineAt(bitmaps, tags, at));
        return characters.back();
    }
    // index counts characters in the order defined (0 is the first), and offset must be the tag
    // offset that define returned for it.
    BitmapDecode decode(int32_t index, int32_t offset) { return ensureDecoded(*characters[static_cast<size_t>(index)], tags.at(offset)); }
};

TEST(Jpeg, OwnTablesDecodeToOpaqueTexels) {
    JpegPicture picture = flatPicture(24, 10, {200, 100, 40});
    // The right half, x 12 to 23, gets a second flat color, with three samples per pixel at (y *
    // 24 + x) * 3. The probes at x 2 and x 20 stay clear of the color edge at x 12.
    for (int32_t x = 12; x < 24; ++x) {
        for (int32_t y = 0; y < 10; ++y) {
            uint8_t* s = &picture.samples[static_cast<size_t>(y * 24 + x) * 3];
            s[0] = 10;
            s[1] = 250;
            s[2] = 90;
        }
    }
    // Baseline and progressive encodings must decode to the same result.
    for (bool progressive : {false, true}) {
        picture.progressive = progressive;
        Movie movie;
        int32_t at = 0;
        BitmapCharacter* c = movie.define(kTagBitsJpeg2, encodeJpeg(picture), &at);
        ASSERT_EQ(movie.decode(0, at), BitmapDecode::ready);
        const Bitmap& b = c->bitmap;
        EXPECT_EQ(b.format, kBitmap32);
        EXPECT_EQ(b.width, 24);
        EXPECT_EQ(b.height, 10);
        // The row holds 24 pixels of four bytes each.
        EXPECT_EQ(b.rowBytes, 96);
        EXPECT_FALSE(b.hasAlpha);
        EXPECT_TRUE(near(texel(b, 2, 2), 200, 100, 40)) << std::hex << texel(b, 2, 2);
        EXPECT_TRUE(near(texel(b, 20, 7), 10, 250, 90)) << std::hex << texel(b, 20, 7);
        // Decoding again does nothing while the pixels are there.
        uint8_t* pixels = b.pixels;
        EXPECT_EQ(movie.decode(0, at), BitmapDecode::ready);
        EXPECT_EQ(b.pixels, pixels);
    }
}

TEST(Jpeg, GrayAndFourComponentPictures) {
    Movie movie;
    int32_t grayAt = 0, cmykAt = 0;
    BitmapCharacter* gray = movie.define(kTagBitsJpeg2, encodeJpeg(flatPicture(8, 8, {77}, JCS_GRAYSCALE)), &grayAt);
    // Cyan 40, magenta 100, yellow 0, black 60: h = 255 - 30 = 225.
    BitmapCharacter* cmyk = movie.define(kTagBitsJpeg2, encodeJpeg(flatPicture(8, 8, {40, 100, 0, 60}, JCS_CMYK)), &cmykAt);
    ASSERT_EQ(movie.decode(0, grayAt), BitmapDecode::ready);
    ASSERT_EQ(movie.decode(1, cmykAt), BitmapDecode::ready);
    EXPECT_TRUE(near(texel(gray->bitmap, 3, 3), 77, 77, 77)) << std::hex << texel(gray->bitmap, 3, 3);
    EXPECT_TRUE(near(texel(cmyk->bitmap, 3, 3), 185, 125, 225)) << std::hex << texel(cmyk->bitmap, 3, 3);
}

TEST(Jpeg, SharedTablesDecodeTagBits) {
    SplitJpeg split = encodeSplitJpeg(flatPicture(16, 16, {30, 60, 90}));
    Movie movie;
    int32_t at = 0;
    // A kTagBits image carries no tables of its own, so it cannot decode until defineJpegTables
    // gives the movie its shared decoder.
    BitmapCharacter* c = movie.define(kTagBits, split.image, &at);
    // Without tables nothing is decoded.
    EXPECT_EQ(movie.decode(0, at), BitmapDecode::failed);
    EXPECT_TRUE(defineJpegTables(movie.bitmaps, split.tables.data(), static_cast<int32_t>(split.tables.size())));
    ASSERT_EQ(movie.decode(0, at), BitmapDecode::ready);
    EXPECT_TRUE(near(texel(c->bitmap, 5, 5), 30, 60, 90));
    // The decoder keeps the tables for the next image.
    int32_t second = 0;
    // The second character reuses the same image bytes and needs no further call to
    // defineJpegTables.
    movie.define(kTagBits, split.image, &second);
    EXPECT_EQ(movie.decode(1, second), BitmapDecode::ready);
}

TEST(Jpeg, OnlyTheFirstTablesCount) {
    SplitJpeg split = encodeSplitJpeg(flatPicture(8, 8, {1, 2, 3}));
    std::vector<uint8_t> garbage = {1, 2, 3, 4};
    Movie failed;
    EXPECT_FALSE(defineJpegTables(failed.bitmaps, garbage.data(), 4));
    // Once a definition of tables has failed, valid tables are refused as well, and no shared
    // decoder is made.
    EXPECT_FALSE(defineJpegTables(failed.bitmaps, split.tables.data(), static_cast<int32_t>(split.tables.size())));
    EXPECT_EQ(failed.bitmaps.sharedJpeg, nullptr);
    Movie good;
    EXPECT_TRUE(defineJpegTables(good.bitmaps, split.tables.data(), static_cast<int32_t>(split.tables.size())));
    JpegDecoder* first = good.bitmaps.sharedJpeg;
    // On a movie that already has tables, a later call returns true even for garbage, but it keeps
    // the first decoder.
    EXPECT_TRUE(defineJpegTables(good.bitmaps, garbage.data(), 4));
    EXPECT_EQ(good.bitmaps.sharedJpeg, first);
}

TEST(Jpeg, TruncatedStreamEndsAtTheSuppliedEndOfImage) {
    // Busy pixels, so the entropy-coded data is most of the stream.
    JpegPicture picture = flatPicture(64, 64, {250, 20, 20});
    // Samples from 64 * 16 * 3 onward, that is rows 16 to 63, get pseudo-random bytes. The top 16
    // rows keep the flat color, and the probe at (1, 1) lies there.
    for (size_t i = 64 * 16 * 3; i < picture.samples.size(); ++i) picture.samples[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
    std::vector<uint8_t> whole = encodeJpeg(picture);
    // At over 3000 bytes, cutting to two thirds (over 2000 bytes) lands in the entropy-coded data
    // rather than in the headers.
    ASSERT_GT(whole.size(), 3000u);
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() * 2 / 3));
    Movie movie;
    int32_t at = 0;
    BitmapCharacter* c = movie.define(kTagBitsJpeg2, cut, &at);
    // Even cut short, the stream decodes to ready with its full width, and its top rows still hold
    // their color.
    ASSERT_EQ(movie.decode(0, at), BitmapDecode::ready);
    EXPECT_EQ(c->bitmap.width, 64);
    EXPECT_TRUE(near(texel(c->bitmap, 1, 1), 250, 20, 20));
}

TEST(Jpeg, DamagedStreamsFailWithoutPixels) {
    std::vector<uint8_t> whole = encodeJpeg(flatPicture(16, 16, {9, 9, 9}));
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
    } cases[] = {{"empty", {}},
                 {"not a JPEG", {0x12, 0x34, 0x56, 0x78, 0x9A}},
                 {"start only", {0xFF, 0xD8}},
                 {"header cut", std::vector<uint8_t>(whole.begin(), whole.begin() + 40)}};
    for (const Case& c : cases) {
        Movie movie;
        int32_t at = 0;
        BitmapCharacter* character = movie.define(kTagBitsJpeg2, c.data, &at);
        EXPECT_EQ(movie.decode(0, at), BitmapDecode::failed) << c.what;
        // A failed decode leaves no pixel buffer behind.
        EXPECT_EQ(character->bitmap.pixels, nullptr) << c.what;
    }
}

TEST(Jpeg, AFailedDecodePurgesUnlockedBitmapsAndRetries) {
    Movie movie;
    int32_t lossless = 0, locked = 0, broken = 0;
    // Sixteen bytes of 7 make a 2 by 2 picture of 32-bit pixels in which every byte is 7.
    std::vector<uint8_t> rows(16, 7);
    BitmapCharacter* free = movie.define(kTagBitsLossless, losslessBody(kBitmap32, 2, 2, {}, 0, rows), &lossless);
    BitmapCharacter* held = movie.define(kTagBitsLossless, losslessBody(kBitmap32, 2, 2, {}, 0, rows), &locked);
    ASSERT_EQ(movie.decode(0, lossless), BitmapDecode::ready);
    ASSERT_EQ(movie.decode(1, locked), BitmapDecode::ready);
    // The locked pixels must survive the purge that the failed decode below sets off. They are
    // unlocked at the end of the test.
    lockPixels(held->bitmap);
    // Only the start-of-image marker is followed by anything, and what follows does not make a
    // valid stream.
    movie.define(kTagBitsJpeg2, {0xFF, 0xD8, 0xFF, 0x00}, &broken);
    EXPECT_EQ(movie.decode(2, broken), BitmapDecode::failed);
    EXPECT_EQ(free->bitmap.pixels, nullptr);
    EXPECT_NE(held->bitmap.pixels, nullptr);
    // Purged bitmaps come back on next use.
    EXPECT_EQ(movie.decode(0, lossless), BitmapDecode::ready);
    // Decoding the purged bitmap again from its tag rebuilds the same pixels.
    EXPECT_EQ(texel(free->bitmap, 1, 1), 0x07070707u);
    unlockPixels(held->bitmap);
}

TEST(Jpeg, AlphaPlaneLowersColorsToTheAlpha) {
    JpegPicture picture = flatPicture(4, 2, {200, 100, 50});
    // One alpha value per pixel, row by row over the 4 by 2 picture.
    std::vector<uint8_t> alpha = {0, 255, 128, 60, 255, 255, 10, 200};
    Movie movie;
    int32_t at = 0;
    BitmapCharacter* c = movie.define(kTagBitsJpeg3, jpeg3Body(encodeJpeg(picture), deflateBytes(alpha)), &at);
    ASSERT_EQ(movie.decode(0, at), BitmapDecode::ready);
    const Bitmap& b = c->bitmap;
    EXPECT_TRUE(b.hasAlpha);
    EXPECT_EQ(texel(b, 0, 0), 0u);  // alpha 0: transparent black
    EXPECT_TRUE(near(texel(b, 1, 0), 200, 100, 50, 255));
    // Each color channel is lowered to at most the alpha. Red 200 under alpha 128 becomes 128,
    // while green 100 and blue 50 stay. At (2, 1), alpha 10 brings all three channels to 10.
    EXPECT_TRUE(near(texel(b, 2, 0), 128, 100, 50, 128));
    EXPECT_TRUE(near(texel(b, 3, 0), 60, 60, 50, 60));  // red and green lowered to 60
    EXPECT_EQ(texel(b, 2, 1), 0x0A0A0A0Au);
}

TEST(Jpeg, ShortOrMissingAlphaPlaneLeavesTheRestOpaque) {
    JpegPicture picture = flatPicture(4, 1, {200, 100, 50});
    std::vector<uint8_t> jpeg = encodeJpeg(picture);
    std::vector<uint8_t> shortPlane = deflateBytes({0, 0});
    shortPlane.resize(shortPlane.size() - 4);  // without its check value
    // Three planes are tried: an empty one, a deflated plane cut short that holds only two values
    // for four pixels, and three bytes that are not a zlib stream.
    for (const std::vector<uint8_t>& plane : {std::vector<uint8_t>{}, shortPlane, std::vector<uint8_t>{1, 2, 3}}) {
        Movie movie;
        int32_t at = 0;
        BitmapCharacter* c = movie.define(kTagBitsJpeg3, jpeg3Body(jpeg, plane), &at);
        ASSERT_EQ(movie.decode(0, at), BitmapDecode::ready);
        // The tag kind alone marks the bitmap as having alpha. Pixel 3 lies past every value
        // given, so its alpha stays 255.
        EXPECT_TRUE(c->bitmap.hasAlpha);
        EXPECT_EQ(texel(c->bitmap, 3, 0) >> 24, 255u);
    }
    // An alpha offset past the end: the whole rest is the JPEG stream.
    std::vector<uint8_t> body;
    putU32(body, 0xFFFFFFFFu);
    body.insert(body.end(), jpeg.begin(), jpeg.end());
    Movie movie;
    int32_t at = 0;
    movie.define(kTagBitsJpeg3, body, &at);
    EXPECT_EQ(movie.decode(0, at), BitmapDecode::ready);
}

TEST(Jpeg, TagNotYetLoadedIsDataMissing) {
    std::vector<uint8_t> jpeg = encodeJpeg(flatPicture(8, 8, {1, 2, 3}));
    Movie movie;
    int32_t at = 0;
    BitmapCharacter* c = movie.define(kTagBitsJpeg2, jpeg, &at);
    // The tag is viewed as ending 20 bytes past its offset, so decoding reports dataMissing and
    // leaves no pixels. The full view of the same tag then decodes.
    EXPECT_EQ(ensureDecoded(*c, movie.tags.at(at, at + 20)), BitmapDecode::dataMissing);
    EXPECT_EQ(c->bitmap.pixels, nullptr);
    EXPECT_EQ(ensureDecoded(*c, movie.tags.at(at)), BitmapDecode::ready);
}

}  // namespace
}  // namespace vexa::test
