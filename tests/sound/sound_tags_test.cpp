// Sound characters and start parameters as the movie model reads them: the SoundInfo
// fields in order, at most eight envelope points kept, refused compressions, and event
// sounds reaching the player's mixer from a timeline.
#include <gtest/gtest.h>

#include <vector>

#include "movie/character_dictionary.h"
#include "player/player.h"
#include "sound/sound_info.h"
#include "support/bit_writer.h"
#include "support/sound_tags.h"

namespace vexa {
namespace {

using test::BitWriter;
using test::MovieBuilder;
using test::soundFormat;

// Writes a SoundInfo with every optional field and reads it back. The reader position landing
// exactly on the end shows that each announced field was consumed and nothing more.
TEST(SoundInfoReader, ReadsThePresentFieldsInOrder) {
    SoundInfo info;
    info.flags = kSoundInfoNoMultiple | kSoundInfoHasInPoint | kSoundInfoHasOutPoint | kSoundInfoHasLoops |
                 kSoundInfoHasEnvelope;
    info.inPoint = 70000;
    info.outPoint = 90000;
    info.loopCount = 3;
    info.envelopeCount = 2;
    info.envelope[0] = EnvelopePoint{5, 100, 200};
    info.envelope[1] = EnvelopePoint{6, 300, 400};
    std::vector<uint8_t> bytes = test::soundInfoBytes(info);
    TagReader reader(bytes.data(), int32_t(bytes.size()));
    SoundInfo read = readSoundInfo(reader);
    EXPECT_EQ(reader.pos, int32_t(bytes.size()));
    EXPECT_TRUE(read.noMultiple());
    EXPECT_FALSE(read.stop());
    EXPECT_EQ(read.inPoint, 70000u);
    EXPECT_EQ(read.outPoint, 90000u);
    EXPECT_EQ(read.loopCount, 3);
    ASSERT_EQ(read.envelopeCount, 2);
    EXPECT_EQ(read.envelope[1].position, 6u);
    EXPECT_EQ(read.envelope[1].leftLevel, 300);
    EXPECT_EQ(read.envelope[1].rightLevel, 400);
    // Defaults when nothing is announced.
    const uint8_t none[] = {0};
    TagReader empty(none, 1);
    SoundInfo plain = readSoundInfo(empty);
    EXPECT_EQ(plain.inPoint, 0u);
    EXPECT_EQ(plain.outPoint, kNoOutPoint);
    EXPECT_EQ(plain.loopCount, 0);
    EXPECT_EQ(plain.envelopeCount, 0);
}

TEST(SoundInfoReader, TenEnvelopePointsKeepEightAndEndAfterAllTen) {
    BitWriter bytes;
    // A flag byte, then the point count. Each point is a 32-bit position and two 16-bit levels,
    // which makes 10 bytes.
    bytes.u8(kSoundInfoHasEnvelope).u8(10);
    for (uint32_t i = 0; i < 10; ++i) bytes.u32(i * 100).u16(i).u16(i + 1);
    bytes.u8(0xAB);
    std::vector<uint8_t> data = bytes.data();
    TagReader reader(data.data(), int32_t(data.size()));
    SoundInfo info = readSoundInfo(reader);
    EXPECT_EQ(info.envelopeCount, 8);
    EXPECT_EQ(info.envelope[7].position, 700u);
    // All ten points are consumed even though only eight are kept, so the 0xAB marker is the next
    // byte.
    EXPECT_EQ(reader.readU8(), 0xAB);
}

TEST(SoundCharacters, AcceptedCompressionsAreDefinedAndStartedOthersAreNot) {
    struct Case {
        int compression;
        bool defined;  // and started
    };
    // Compressions 4, 7 and 15 are refused. The character is neither defined nor started.
    const Case cases[] = {{0, true}, {1, true}, {2, true}, {3, true}, {4, false},
                          {5, true}, {6, true}, {7, false}, {15, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.compression);
        std::vector<uint8_t> data(400, 0x40);
        if (c.compression == 2) data[0] = 0xFE, data[1] = 0xFF;  // the seek-sample count, -2
        MovieBuilder movie(6);
        test::defineSound(movie, 1, soundFormat(c.compression, 3, true, false), 100, data);
        test::startSound(movie, 1);
        movie.showFrame();
        std::vector<uint8_t> bytes = movie.build();
        Player player;
        player.rootMovie().pushBytes(bytes.data(), bytes.size());
        // One tick runs the first frame, which both defines sound 1 and starts it on the player's
        // mixer.
        player.tick();
        const CharacterDef* sound = findCharacter(player.rootMovie(), 1);
        ASSERT_EQ(sound != nullptr, c.defined);
        EXPECT_EQ(player.soundMixer.activeChannels(), c.defined ? 1 : 0);
        if (!sound) continue;
        EXPECT_EQ(sound->kind, kindSound);
        EXPECT_EQ(sound->sound.sampleCount, 100u);
        EXPECT_EQ(sound->sound.seekSamples, c.compression == 2 ? -2 : 0);
        // For compression 2, the two bytes of the seek count are taken off the front of the data:
        // 400 - 2 = 398.
        EXPECT_EQ(sound->data.length, c.compression == 2 ? 398 : 400);
    }
}

}  // namespace
}  // namespace vexa
