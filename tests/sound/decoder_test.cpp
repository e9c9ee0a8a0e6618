// The decoders: uncompressed samples in every size and channel layout, and ADPCM of 2 to
// 5 bits decoded by hand-worked bit streams, packet headers, skipping and short data.
#include <gtest/gtest.h>

#include <vector>

#include "sound/sound_decoder.h"
#include "support/bit_writer.h"
#include "support/sound_tags.h"

namespace vexa {
namespace {

using test::BitWriter;
using test::soundFormat;

// Decodes up to count samples (per channel) of the sound; the result is cut to what
// the decoder produced.
std::vector<int16_t> decode(const SoundDef& sound, int32_t count, int32_t skip = 0) {
    std::unique_ptr<SoundDecoder> decoder = makeSoundDecoder(soundCompression(sound.format));
    if (!decoder) return {};
    decoder->reset(sound, true);
    if (skip > 0) {
        EXPECT_EQ(decoder->read(nullptr, skip), skip);
    }
    std::vector<int16_t> out(size_t(count) * soundChannelCount(sound.format));
    int32_t got = decoder->read(out.data(), count);
    out.resize(size_t(got) * soundChannelCount(sound.format));
    return out;
}


TEST(RawDecoder, EverySizeLayoutAndCompressionReadsLittleEndianSamples) {
    const std::vector<uint8_t> data = {0x01, 0x80, 0xFF, 0x7F, 0x10, 0x00, 0x34};
    struct Case {
        int compression;
        bool sixteenBit;
        bool stereo;
        std::vector<int16_t> expected;  // every complete sample; the partial one is left out
    };
    const Case cases[] = {
        {0, false, false, {0x01, 0x80, 0xFF, 0x7F, 0x10, 0x00, 0x34}},
        {3, false, true, {0x01, 0x80, 0xFF, 0x7F, 0x10, 0x00}},
        {0, true, false, {-32767, 0x7FFF, 0x0010}},
        {3, true, false, {-32767, 0x7FFF, 0x0010}},
        {0, true, true, {-32767, 0x7FFF}},
        {3, true, true, {-32767, 0x7FFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.compression << " " << c.sixteenBit << " " << c.stereo);
        EXPECT_EQ(decode(test::soundOver(soundFormat(c.compression, 3, c.sixteenBit, c.stereo), data), 100), c.expected);
    }
}

TEST(RawDecoder, SkippingMovesOverWholeSamples) {
    const std::vector<uint8_t> data = test::littleEndianSamples({10, -10, 20, -20, 30, -30});
    EXPECT_EQ(decode(test::soundOver(soundFormat(3, 3, true, true), data), 5, 2), (std::vector<int16_t>{30, -30}));
}

// Writes an ADPCM stream: the code size, then per packet start the headers, then codes.
struct AdpcmWriter {
    BitWriter bits;
    int codeBits;
    explicit AdpcmWriter(int bitsPerCode) : codeBits(bitsPerCode) { bits.ub(bitsPerCode - 2, 2); }
    AdpcmWriter& header(int16_t value, int index) {
        bits.sb(value, 16).ub(index, 6);
        return *this;
    }
    AdpcmWriter& code(uint32_t value) {
        bits.ub(value, codeBits);
        return *this;
    }
};

TEST(AdpcmDecoder, EachCodeSizeDecodesAsWorkedOutByHand) {
    struct Case {
        int bits;
        int16_t value;
        int index;
        std::vector<uint32_t> codes;
        std::vector<int16_t> expected;
    };
    const Case cases[] = {
        // 2 bits: the difference is step / 2, plus step when the magnitude bit is set.
        {2, 0, 10, {0b01, 0b10, 0b00}, {0, 28, 17, 27}},
        // 3 bits: step 7; 0b011 gives 7 + 3 + 1; index +4 gives step 11: 0b100 gives 2.
        {3, -5, 0, {0b011, 0b100}, {-5, 6, 4}},
        // 4 bits: 7 + 3 + 1 + 0; index +8 (step 16) then sign with 2; index 7 (step 14).
        {4, 1000, 0, {0b0111, 0b1000, 0b0011}, {1000, 1011, 1009, 1020}},
        // 5 bits: the value clamps at once; index 63 + 16 + 16 clamps at 88 (step 32767).
        {5, 32000, 63, {0b01111, 0b01111, 0b11111}, {32000, 32767, 32767, -30716}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        AdpcmWriter writer(c.bits);
        writer.header(c.value, c.index);
        for (uint32_t code : c.codes) writer.code(code);
        std::vector<uint8_t> data = writer.bits.data();
        EXPECT_EQ(decode(test::soundOver(soundFormat(1, 3, true, false), data), int32_t(c.expected.size())), c.expected);
    }
}

TEST(AdpcmDecoder, StereoHeadersAndCodesAlternateLeftThenRight) {
    AdpcmWriter writer(4);
    writer.header(100, 0).header(-100, 8).code(0b0111).code(0b1111);
    std::vector<uint8_t> data = writer.bits.data();
    // Left: 100 + 11. Right: step 16: 16 + 8 + 4 + 2 = 30 subtracted.
    EXPECT_EQ(decode(test::soundOver(soundFormat(1, 3, true, true), data), 2),
              (std::vector<int16_t>{100, -100, 111, -130}));
}

// One packet of 4096 samples going up by 3, then a second packet's header.
std::vector<uint8_t> twoPackets() {
    AdpcmWriter writer(2);
    writer.header(5, 0);
    for (int i = 1; i < 4096; ++i) writer.code(0b00);
    writer.header(-7, 3).code(0b01);
    return writer.bits.data();
}

TEST(AdpcmDecoder, TheSampleAfterAPacketIsARawValueWithANewIndex) {
    const std::vector<uint8_t> data = twoPackets();
    std::vector<int16_t> all = decode(test::soundOver(soundFormat(1, 3, true, false), data), 4098);
    ASSERT_EQ(all.size(), 4098u);
    EXPECT_EQ(all[4095], 5 + 3 * 4095);
    EXPECT_EQ(all[4096], -7);
    EXPECT_EQ(all[4097], -7 + 10 + 5);
}

TEST(AdpcmDecoder, SkippingWholePacketsOrSamplesMatchesDecoding) {
    const std::vector<uint8_t> data = twoPackets();
    const SoundDef sound = test::soundOver(soundFormat(1, 3, true, false), data);
    std::vector<int16_t> all = decode(sound, 4098);
    for (int32_t skip : {1, 100, 4095, 4096, 4097}) {
        SCOPED_TRACE(skip);
        std::vector<int16_t> rest(all.begin() + skip, all.end());
        EXPECT_EQ(decode(sound, 4098 - skip, skip), rest);
    }
}

TEST(AdpcmDecoder, ShortOrEmptyDataEndsEarlyWithoutReadingPastIt) {
    std::vector<uint8_t> data = twoPackets();
    data.resize(10);  // 80 bits: the code size, the header and 28 whole codes
    const SoundDef sound = test::soundOver(soundFormat(1, 3, true, false), data);
    std::vector<int16_t> some = decode(sound, 5000);
    EXPECT_EQ(some.size(), 29u);
    std::unique_ptr<SoundDecoder> decoder = makeSoundDecoder(kCompressionAdpcm);
    decoder->reset(sound, true);
    EXPECT_EQ(decoder->read(nullptr, 9000), int32_t(some.size()));
    EXPECT_TRUE(decode(test::soundOver(soundFormat(1, 3, true, false), {}), 10).empty());
}

TEST(SoundDecoder, CompressionsWithoutADecoderGetNone) {
    for (uint8_t compression : {4, 7, 8, 15}) EXPECT_EQ(makeSoundDecoder(compression), nullptr) << int(compression);
}

}  // namespace
}  // namespace vexa
