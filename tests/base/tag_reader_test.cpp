/*
 * These tests check TagReader on fixed byte vectors and on streams built with BitWriter. They
 * cover little-endian integers, MSB-first bit fields, byte-aligned rect, matrix, color transform
 * and color records, and null-terminated strings with and without a limit. They also cover
 * nextTagHeader, which parses short and long tag headers and reports a tag code, kTagNotYet or
 * kTagEnd. Reads outside the bytes are expected to give zeros while still moving pos, and
 * positions saturate instead of overflowing.
 */
#include "base/tag_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/bit_writer.h"
#include "support/movie_builder.h"
#include "support/record_writer.h"

namespace vexa {
namespace {

using test::BitWriter;

// The reader gets the vector's own storage, as the in-place string test shows, so the vector must
// outlive the reader.
TagReader readerOver(const std::vector<uint8_t>& bytes) {
    return TagReader(bytes.data(), static_cast<int32_t>(bytes.size()));
}

TEST(TagReader, ReadsLittleEndianIntegersAndTheirSignedForms) {
    // 0xFE is -2 as a signed byte; 34 12 is 0x1234; FF FF is -1; and 78 56 34 12 is 0x12345678,
    // for nine bytes in all.
    std::vector<uint8_t> bytes = {0xFE, 0x34, 0x12, 0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12};
    TagReader r = readerOver(bytes);
    EXPECT_EQ(r.readS8(), -2);
    EXPECT_EQ(r.readU16(), 0x1234);
    EXPECT_EQ(r.readS16(), -1);
    EXPECT_EQ(r.readU32(), 0x12345678u);
    EXPECT_EQ(r.pos, 9);
}

TEST(TagReader, ReadsPastTheEndGiveZerosAndStillAdvance) {
    std::vector<uint8_t> bytes = {0xAA};
    TagReader r = readerOver(bytes);
    // Only the low byte exists; the three missing bytes read as zero, and pos still advances by
    // the full four.
    EXPECT_EQ(r.readU32(), 0xAAu);
    EXPECT_EQ(r.pos, 4);
    // From a negative position, a read gives zero and moves forward by one, to -2.
    r.pos = -3;
    EXPECT_EQ(r.readU8(), 0);
    EXPECT_EQ(r.pos, -2);
}

TEST(TagReader, PositionSaturatesInsteadOfOverflowing) {
    std::vector<uint8_t> bytes = {1, 2};
    TagReader r = readerOver(bytes);
    // Two skips of kNoLimit would overflow int32; the position is expected to stop at kNoLimit and
    // stay there through a read.
    r.skip(kNoLimit);
    r.skip(kNoLimit);
    EXPECT_EQ(r.pos, kNoLimit);
    EXPECT_EQ(r.readU16(), 0);
    EXPECT_EQ(r.pos, kNoLimit);
    r.skip(-kNoLimit);
    r.skip(-kNoLimit);
    EXPECT_EQ(r.pos, -kNoLimit);
}

TEST(TagReader, BitFieldsAreReadMostSignificantBitFirst) {
    // 1011 0011 1000 0000: UB[1]=1, UB[3]=0b011, SB[4]=0b0011=3, SB[3]=0b100=-4
    std::vector<uint8_t> bytes = {0xB3, 0x80};
    TagReader r = readerOver(bytes);
    EXPECT_EQ(r.readUB(1), 1u);
    EXPECT_EQ(r.readUB(3), 3u);
    EXPECT_EQ(r.readSB(4), 3);
    EXPECT_EQ(r.readSB(3), -4);
    // Widths of zero or less return 0 and consume no bits.
    EXPECT_EQ(r.readUB(0), 0u);
    EXPECT_EQ(r.readUB(-5), 0u);
    EXPECT_EQ(r.readSB(-1), 0);
    // The eleven bits read so far reach into the second byte, so pos already counts it.
    EXPECT_EQ(r.pos, 2);  // n <= 0 consumed nothing
    EXPECT_EQ(r.readUB(1), 0u);  // the twelfth bit of the stream
}

// The 31- and 32-bit fields cross byte boundaries. -0x40000000 is the smallest 31-bit signed
// value, and the 32-bit all-ones value checks that UB does not lose its top bit.
TEST(TagReader, WideBitFieldsSpanBytesAndSignExtend) {
    BitWriter w;
    w.ub(0x7FFFFFFF, 31).sb(-1, 31).sb(-0x40000000, 31).ub(0xFFFFFFFF, 32).fb(-0x18000, 20);
    std::vector<uint8_t> bytes = w.data();
    TagReader r = readerOver(bytes);
    EXPECT_EQ(r.readUB(31), 0x7FFFFFFFu);
    EXPECT_EQ(r.readSB(31), -1);
    EXPECT_EQ(r.readSB(31), -0x40000000);
    EXPECT_EQ(r.readUB(32), 0xFFFFFFFFu);
    EXPECT_EQ(r.readFB(20), -0x18000);  // -1.5
}

TEST(TagReader, RecordsStartOnAFreshByte) {
    BitWriter w;
    // Three bits leave the first byte partly used; readRect must drop the other five and start the
    // rect on the next byte.
    w.ub(1, 3);
    test::writeRect(w, Rect{1, 2, 3, 4});
    std::vector<uint8_t> bytes = w.data();
    TagReader r = readerOver(bytes);
    EXPECT_EQ(r.readUB(3), 1u);
    EXPECT_EQ(r.readRect(), (Rect{1, 2, 3, 4}));
}

TEST(TagReader, RectOfEveryFieldWidth) {
    // The widths run from zero bits up to 31. The extra byte 0xAB after each record checks that
    // readRect leaves pos on the byte that follows the padded record.
    struct Case {
        Rect rect;
        int bits;
    } cases[] = {
        {{0, 11000, 0, 8000}, -1},
        {{0, 0, 0, 0}, 0},
        {{-1, 0, -1, 0}, 1},
        {{-0x40000000, 0x3FFFFFFF, -5, 0x3FFFFFFF}, 31},
        {{-20, 20, -20, 20}, 16},
    };
    for (const Case& c : cases) {
        BitWriter w;
        test::writeRect(w, c.rect, c.bits);
        w.u8(0xAB);
        std::vector<uint8_t> bytes = w.data();
        TagReader r = readerOver(bytes);
        EXPECT_EQ(r.readRect(), c.rect) << c.bits;
        EXPECT_EQ(r.readU8(), 0xAB) << "the byte after the record";
    }
}

// The cases cover the identity, translation only, translation with scale, translation with scale
// and rotation, and rotation alone with zero translation. Each must read back equal and end
// exactly at the last byte.
TEST(TagReader, MatrixWithAndWithoutScaleAndRotation) {
    Matrix identityMoved;
    identityMoved.tx = -300;
    identityMoved.ty = 77;
    Matrix scaled = identityMoved;
    scaled.a = 0x18000;
    scaled.d = -0x8000;
    Matrix rotated = scaled;
    rotated.b = 0x10000;
    rotated.c = -0x10000;
    Matrix zeroTranslation;
    zeroTranslation.b = 5;
    for (const Matrix& m : {Matrix{}, identityMoved, scaled, rotated, zeroTranslation}) {
        BitWriter w;
        test::writeMatrix(w, m);
        std::vector<uint8_t> bytes = w.data();
        TagReader r = readerOver(bytes);
        EXPECT_EQ(r.readMatrix(), m);
        EXPECT_EQ(r.pos, static_cast<int32_t>(bytes.size()));
    }
}

TEST(TagReader, MatrixFieldOrderIsScaleXScaleYThenSkew0Skew1) {
    // HasScale=1 NScale=3: a=1 d=-1; HasRotate=1 NRot=3: b=2 c=-2; NTrans=0.
    BitWriter w;
    // The values are chosen so that swapping a with d, or b with c, would fail the checks below.
    w.ub(1, 1).ub(3, 5).sb(1, 3).sb(-1, 3).ub(1, 1).ub(3, 5).sb(2, 3).sb(-2, 3).ub(0, 5);
    std::vector<uint8_t> bytes = w.data();
    TagReader r = readerOver(bytes);
    Matrix m = r.readMatrix();
    EXPECT_EQ(m.a, 1);
    EXPECT_EQ(m.d, -1);
    EXPECT_EQ(m.b, 2);
    EXPECT_EQ(m.c, -2);
    EXPECT_EQ(m.tx, 0);
    EXPECT_EQ(m.ty, 0);
}

TEST(TagReader, CxformWithoutAlphaKeepsAlphaNeutral) {
    // HasAdd=1 HasMult=1 Nbits=10: mult 128 64 32, add -5 6 -7
    BitWriter w;
    // This is 1+1+4+60 = 66 bits, or nine bytes, so pos ending at the size shows that the final
    // partial byte is consumed.
    w.ub(1, 1).ub(1, 1).ub(10, 4).sb(128, 10).sb(64, 10).sb(32, 10).sb(-5, 10).sb(6, 10).sb(-7, 10);
    std::vector<uint8_t> bytes = w.data();
    TagReader r = readerOver(bytes);
    ColorTransform cx = r.readCxform();
    EXPECT_EQ(cx.rMul, 128);
    EXPECT_EQ(cx.gMul, 64);
    EXPECT_EQ(cx.bMul, 32);
    // The form without alpha cannot carry alpha terms, so they take the neutral values 256 and 0.
    EXPECT_EQ(cx.aMul, 256);
    EXPECT_EQ(cx.rAdd, -5);
    EXPECT_EQ(cx.gAdd, 6);
    EXPECT_EQ(cx.bAdd, -7);
    EXPECT_EQ(cx.aAdd, 0);
    EXPECT_EQ(cx.flags, kCxformHasMultiply | kCxformHasAdd);
    EXPECT_EQ(r.pos, static_cast<int32_t>(bytes.size()));
}

TEST(TagReader, CxformWithAlphaReadsTheAlphaTermsLast) {
    BitWriter w;
    // In each group of four, alpha comes after red, green and blue: multipliers first, then adds.
    w.ub(1, 1).ub(1, 1).ub(10, 4).sb(1, 10).sb(2, 10).sb(3, 10).sb(4, 10).sb(-1, 10).sb(-2, 10).sb(-3, 10).sb(-4, 10);
    std::vector<uint8_t> bytes = w.data();
    TagReader r = readerOver(bytes);
    ColorTransform cx = r.readCxformWithAlpha();
    EXPECT_EQ(cx.rMul, 1);
    EXPECT_EQ(cx.gMul, 2);
    EXPECT_EQ(cx.bMul, 3);
    EXPECT_EQ(cx.aMul, 4);
    EXPECT_EQ(cx.rAdd, -1);
    EXPECT_EQ(cx.gAdd, -2);
    EXPECT_EQ(cx.bAdd, -3);
    EXPECT_EQ(cx.aAdd, -4);
}

TEST(TagReader, CxformFlagsOnlyForThePartsPresent) {
    ColorTransform addOnly;
    addOnly.flags = kCxformHasAdd;
    addOnly.aAdd = -128;
    addOnly.gAdd = 255;
    ColorTransform multiplyOnly;
    multiplyOnly.flags = kCxformHasMultiply;
    multiplyOnly.rMul = 0;
    multiplyOnly.aMul = 512;
    for (bool withAlpha : {false, true}) {
        for (ColorTransform cx : {ColorTransform{}, addOnly, multiplyOnly}) {
            if (!withAlpha) {
                // The form without alpha cannot carry these values, and its reader fills in 256
                // and 0, so the expected value is set to match before writing.
                cx.aAdd = 0;
                cx.aMul = 256;
            }
            BitWriter w;
            if (withAlpha) test::writeCxformWithAlpha(w, cx);
            else test::writeCxform(w, cx);
            std::vector<uint8_t> bytes = w.data();
            TagReader r = readerOver(bytes);
            // Round trips an empty transform, one with adds only and one with multipliers only,
            // checking that flags are set only for the parts written.
            EXPECT_EQ(withAlpha ? r.readCxformWithAlpha() : r.readCxform(), cx);
        }
    }
}

TEST(TagReader, ColorsInChannelAndPackedForm) {
    std::vector<uint8_t> bytes = {10, 20, 30, 10, 20, 30, 40, 10, 20, 30, 10, 20, 30, 40};
    TagReader r = readerOver(bytes);
    EXPECT_EQ(r.readRGB(), (ChannelColor{30, 20, 10, 255}));
    EXPECT_EQ(r.readRGBA(), (ChannelColor{30, 20, 10, 40}));
    // In the packed forms, the first byte read goes to the lowest byte of the word and alpha to
    // the highest, with 255 when absent: 10, 20, 30 gives 0xFF1E140A.
    EXPECT_EQ(r.readPackedRGB(), 0xFF1E140Au);
    EXPECT_EQ(r.readPackedRGBA(), 0x281E140Au);
    EXPECT_EQ(r.pos, 14);
}

TEST(TagReader, StringsInPlaceCopiedAndSkipped) {
    std::vector<uint8_t> bytes = {'a', 'b', 0, 0, 'x', 'y', 'z', 0, 'q', 0};
    TagReader r = readerOver(bytes);
    // The view points into the reader's bytes; no copy is made.
    std::string_view first = r.stringInPlace();
    EXPECT_EQ(first, "ab");
    EXPECT_EQ(first.data(), reinterpret_cast<const char*>(bytes.data()));
    // The second zero is an empty string; reading it moves pos past its terminator, to 4.
    EXPECT_EQ(r.copyString(), "");
    r.skipString();
    EXPECT_EQ(r.pos, 8);
    EXPECT_EQ(r.copyString(), "q");
    EXPECT_EQ(r.stringInPlace(), "");  // past the end
    // At the end, an empty string is returned, but pos still advances by one, as if past a
    // terminator.
    EXPECT_EQ(r.pos, 11);
}

TEST(TagReader, UnterminatedStringStopsAtTheEndOfTheBytes) {
    std::vector<uint8_t> bytes = {'a', 'b', 'c'};
    TagReader r = readerOver(bytes);
    EXPECT_EQ(r.copyString(), "abc");
    // pos moves to 4, one past the last byte, as if a terminator had been read there.
    EXPECT_EQ(r.pos, 4);
}

TEST(TagReader, LimitedStringsStopAtTheLimit) {
    std::vector<uint8_t> bytes = {'a', 'b', 'c', 'd', 0, 'e', 0};
    TagReader r = readerOver(bytes);
    r.limit = 2;
    // The limit cuts the string after two bytes, although the terminator lies further on.
    EXPECT_EQ(r.stringInPlaceLimited(), std::optional<std::string_view>("ab"));
    EXPECT_EQ(r.pos, 2);
    EXPECT_EQ(r.copyStringLimited(), std::optional<std::string>(""));  // at the limit: empty
    r.pos = 3;
    EXPECT_EQ(r.stringInPlaceLimited(), std::nullopt);  // past the limit
    r.pos = -1;
    // A negative position counts as out of range, like one past the limit.
    EXPECT_EQ(r.copyStringLimited(), std::nullopt);
    r.pos = 0;
    r.limit = kNoLimit;
    EXPECT_EQ(r.copyStringLimited(), std::optional<std::string>("abcd"));
    EXPECT_EQ(r.pos, 5);
    // Beyond the bytes, a limited read still succeeds with an empty view, because only the limit
    // decides; here pos does not move.
    r.pos = 40;  // beyond the bytes but within the limit
    EXPECT_EQ(r.stringInPlaceLimited(), std::optional<std::string_view>(""));
    EXPECT_EQ(r.pos, 40);
}

// ---- nextTagHeader ----

std::vector<uint8_t> tags(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(NextTagHeader, ShortAndLongFormsGiveCodeBoundsAndBodyPosition) {
    // The short form takes two header bytes: the code 9 tag runs 0..5 with its body at 2. The long
    // form adds a four-byte length: the code 26 tag starts at 5, its body at 11 and it ends at 13.
    std::vector<uint8_t> bytes = tags({test::tagBytes(9, {1, 2, 3}), test::tagBytes(26, {4, 5}, test::TagForm::Long),
                                       test::tagBytes(1023, std::vector<uint8_t>(70, 7))});
    TagReader r = readerOver(bytes);
    int32_t size = static_cast<int32_t>(bytes.size());
    EXPECT_EQ(r.nextTagHeader(size), 9);
    EXPECT_EQ(r.tagStart, 0);
    EXPECT_EQ(r.pos, 2);
    EXPECT_EQ(r.tagEnd, 5);
    EXPECT_EQ(r.tagCode, 9);
    r.pos = r.tagEnd;
    EXPECT_EQ(r.nextTagHeader(size), 26);
    EXPECT_EQ(r.tagStart, 5);
    EXPECT_EQ(r.pos, 11);
    EXPECT_EQ(r.tagEnd, 13);
    EXPECT_EQ(r.bytesLeftInTag(), 2);
    r.pos = r.tagEnd;
    EXPECT_EQ(r.nextTagHeader(size), 1023);
    EXPECT_EQ(r.tagEnd - r.pos, 70);
    EXPECT_EQ(r.tagEnd, size);
}

TEST(NextTagHeader, NotYetLeavesPosAtTheTagStart) {
    // Two filler bytes come first, then a long-form tag: six header bytes plus a 100-byte body, so
    // it is complete only when 108 bytes are available.
    std::vector<uint8_t> bytes = tags({{0, 0}, test::tagBytes(2, std::vector<uint8_t>(100, 1))});  // long form
    struct Case {
        int32_t available;
        const char* what;
    } cases[] = {{3, "one header byte"}, {5, "long length incomplete"}, {8, "body not yet"}, {107, "one byte short"}};
    for (const Case& c : cases) {
        TagReader r = readerOver(bytes);
        r.pos = 2;
        EXPECT_EQ(r.nextTagHeader(c.available), kTagNotYet) << c.what;
        // Leaving pos and tagStart at the tag's start lets a caller repeat the same call once more
        // bytes arrive.
        EXPECT_EQ(r.pos, 2) << c.what;
        EXPECT_EQ(r.tagStart, 2) << c.what;
    }
    TagReader r = readerOver(bytes);
    r.pos = 2;
    EXPECT_EQ(r.nextTagHeader(108), 2);
}

TEST(NextTagHeader, EmptyBodiesAreCompleteTags) {
    // short length 0 right at the end of the available bytes; long length 0.
    std::vector<uint8_t> bytes = tags({test::tagBytes(1, {}, test::TagForm::Long), test::tagBytes(1, {})});
    TagReader r = readerOver(bytes);
    EXPECT_EQ(r.nextTagHeader(8), 1);
    EXPECT_EQ(r.tagEnd, 6);
    r.pos = r.tagEnd;
    EXPECT_EQ(r.nextTagHeader(8), 1);
    EXPECT_EQ(r.tagEnd, 8);
    r.pos = r.tagEnd;
    EXPECT_EQ(r.nextTagHeader(8), kTagNotYet);
}

TEST(NextTagHeader, EndForBadPositionsNegativeLengthsAndTagsPastTheLimit) {
    // The long length bytes are 0x80000000 in little-endian order, negative as a signed 32-bit
    // value.
    std::vector<uint8_t> negative = {0x3F, 0x00, 0x00, 0x00, 0x00, 0x80};
    TagReader r = readerOver(negative);
    EXPECT_EQ(r.nextTagHeader(6), kTagEnd);

    // Two five-byte tags; the second runs from 5 to 10, past the limit of 9.
    std::vector<uint8_t> bytes = tags({test::tagBytes(9, {1, 2, 3}), test::tagBytes(9, {1, 2, 3})});
    r = readerOver(bytes);
    r.limit = 9;  // the second tag reaches to 10
    EXPECT_EQ(r.nextTagHeader(10), 9);
    r.pos = r.tagEnd;
    EXPECT_EQ(r.nextTagHeader(10), kTagEnd);
    r.pos = 10;
    EXPECT_EQ(r.nextTagHeader(10), kTagEnd);  // beyond the limit
    r.pos = -1;
    EXPECT_EQ(r.nextTagHeader(10), kTagEnd);
}

TEST(NextTagHeader, AvailableBeyondTheBytesIsClamped) {
    // Available is cut to the two bytes held, so the missing body gives kTagNotYet instead of a
    // read past the vector.
    std::vector<uint8_t> bytes = {0x43, 0x02};  // code 9, length 3, body missing
    TagReader r = readerOver(bytes);
    EXPECT_EQ(r.nextTagHeader(1000), kTagNotYet);
}

TEST(NextTagHeader, HugeLongLengthIsNotYetWithoutLimitAndEndWithOne) {
    // The long length is 0x7FFFFFFF. Without a limit, the tag is simply not complete yet; with a
    // limit of 6, it can never fit, so reading ends.
    std::vector<uint8_t> bytes = {0x3F, 0x00, 0xFF, 0xFF, 0xFF, 0x7F};
    TagReader r = readerOver(bytes);
    EXPECT_EQ(r.nextTagHeader(6), kTagNotYet);
    r.limit = 6;
    EXPECT_EQ(r.nextTagHeader(6), kTagEnd);
}

}  // namespace
}  // namespace vexa
