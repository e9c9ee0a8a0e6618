/*
 * These tests cover the bitmap store: nested pixel locks, defining characters from tags built with
 * TagBuffer, and the movie's list of characters. They also check that purging spares locked
 * bitmaps, that a character stays usable after its movie record ends, and that ensureDecoded fails
 * on a mismatched, empty or corrupt tag location.
 */
#include <gtest/gtest.h>

#include "bitmaps/bitmap_fixture.h"
#include "base/tag_reader.h"

namespace vexa::test {
namespace {

TEST(BitmapStore, LocksAreCounted) {
    Bitmap b;
    ASSERT_TRUE(allocateBitmapPixels(b, kBitmap32, 2, 2, 100));
    lockPixels(b);
    EXPECT_EQ(b.lockedPixels, b.pixels);
    lockPixels(b);
    unlockPixels(b);
    // After two locks and one unlock the count is still one, so the pixels stay locked.
    EXPECT_EQ(b.lockedPixels, b.pixels);
    unlockPixels(b);
    EXPECT_EQ(b.lockedPixels, nullptr);
    unlockPixels(b);  // one too many does nothing
    EXPECT_EQ(b.lockCount, 0);
    freeBitmapPixels(b);
    Bitmap video;
    video.format = kBitmapVideo;
    // A video bitmap is expected to ignore locking, leaving the count at zero.
    lockPixels(video);
    EXPECT_EQ(video.lockCount, 0);
}

TEST(BitmapStore, DefineReadsTheIdAndLinksTheCharacter) {
    TagBuffer tags;
    int32_t first = tags.add(kTagBitsLossless2, 0x1234, {5, 1, 0, 1, 0});
    // Neither body is decoded here, so their contents do not matter; defining only reads the id
    // and links the character.
    int32_t second = tags.add(kTagBitsJpeg2, 77, {});
    MovieBitmaps movie;
    BitmapCharacter* a = defineAt(movie, tags, first);
    BitmapCharacter* b = defineAt(movie, tags, second);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->id, 0x1234);
    EXPECT_EQ(a->tagCode, kTagBitsLossless2);
    EXPECT_EQ(b->id, 77);
    EXPECT_EQ(a->bitmap.pixels, nullptr);
    // The most recently defined character heads the list, and freeing a character unlinks it.
    EXPECT_EQ(movie.first, b);
    freeBitmapCharacter(b);
    EXPECT_EQ(movie.first, a);
    EXPECT_EQ(a->previousInMovie, nullptr);
    freeBitmapCharacter(a);
    EXPECT_EQ(movie.first, nullptr);
    // A body too short for an id defines nothing.
    TagBuffer empty;
    // One byte is too short for the two-byte id.
    int32_t at = empty.addRaw(kTagBitsLossless, {1});
    EXPECT_EQ(defineAt(movie, empty, at), nullptr);
}

TEST(BitmapStore, PurgeSkipsLockedBitmaps) {
    TagBuffer tags;
    // A 2 by 1 bitmap in the 555 format: two 16-bit pixels in four row bytes.
    std::vector<uint8_t> body = losslessBody(kBitmap555, 2, 1, {}, 0, {0, 1, 0, 2});
    int32_t at0 = tags.add(kTagBitsLossless, 1, body), at1 = tags.add(kTagBitsLossless, 2, body);
    MovieBitmaps movie;
    BitmapCharacter* a = defineAt(movie, tags, at0);
    BitmapCharacter* b = defineAt(movie, tags, at1);
    ASSERT_EQ(ensureDecoded(*a, tags.at(at0)), BitmapDecode::ready);
    ASSERT_EQ(ensureDecoded(*b, tags.at(at1)), BitmapDecode::ready);
    lockPixels(b->bitmap);
    purgeBitmaps(movie);
    // Purging dropped the unlocked bitmap's pixels but kept the locked one's.
    EXPECT_EQ(a->bitmap.pixels, nullptr);
    EXPECT_NE(b->bitmap.pixels, nullptr);
    unlockPixels(b->bitmap);
    freeBitmapCharacter(a);
    freeBitmapCharacter(b);
}

TEST(BitmapStore, CharactersOutliveTheirMovieRecord) {
    TagBuffer tags;
    int32_t at = tags.add(kTagBitsLossless, 3, losslessBody(kBitmap555, 1, 1, {}, 0, {0, 1, 0, 0}));
    BitmapCharacter* c = nullptr;
    {
        MovieBitmaps movie;
        c = defineAt(movie, tags, at);
    }
    ASSERT_NE(c, nullptr);
    // Destroying the movie record clears the character's link to it, while the character can still
    // be decoded from its tag.
    EXPECT_EQ(c->movie, nullptr);
    EXPECT_EQ(ensureDecoded(*c, tags.at(at)), BitmapDecode::ready);
    freeBitmapCharacter(c);
}

TEST(BitmapStore, WrongOrBrokenTagsDecodeNothing) {
    TagBuffer tags;
    int32_t at = tags.add(kTagBitsLossless, 3, losslessBody(kBitmap555, 1, 1, {}, 0, {0, 1, 0, 0}));
    MovieBitmaps movie;
    BitmapCharacter* c = defineAt(movie, tags, at);
    c->tagCode = kTagBitsJpeg2;  // the record does not match the tag there
    EXPECT_EQ(ensureDecoded(*c, tags.at(at)), BitmapDecode::failed);
    c->tagCode = kTagBitsLossless;
    EXPECT_EQ(ensureDecoded(*c, BitmapTagLocation{}), BitmapDecode::failed);
    std::vector<uint8_t> corrupt = tags.bytes;
    // The long length occupies the four bytes after the two-byte short header, so at + 5 is its
    // top byte; 0x80 there makes the length negative.
    corrupt[at + 5] = 0x80;  // a negative long length
    EXPECT_EQ(ensureDecoded(*c, BitmapTagLocation{corrupt.data(), static_cast<int32_t>(corrupt.size()), at, 8}),
              BitmapDecode::failed);
    freeBitmapCharacter(c);
}

}  // namespace
}  // namespace vexa::test
