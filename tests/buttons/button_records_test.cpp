// Reading button bodies in place: records with their states, layers, matrices and color
// transforms, condition-action records (also broken ones), the older form's release
// block and color transform tag, and the state sounds.
#include <gtest/gtest.h>

#include <memory>

#include "movie/button_records.h"
#include "movie/movie_stream.h"
#include "player/player_fixture.h"
#include "support/button_tags.h"
#include "support/record_writer.h"

namespace vexa {
namespace {

using test::BitWriter;
using test::MovieBuilder;

// Each test builds a movie, loads it into a fresh player and reads button 10 back through the
// record and condition cursors.
class ButtonRecords : public ::testing::Test {
protected:
    // Button 10 of the movie, loaded into a player of its own.
    const CharacterDef& button(const MovieBuilder& movie) {
        // Each movie gets a player of its own, kept in players so that the CharacterDef returned
        // by reference stays valid. unique_ptr keeps each player in place when the vector grows.
        players.push_back(std::make_unique<test::TracingPlayer>());
        test::loadMovie(players.back()->rootMovie(), movie);
        const CharacterDef* found = findCharacter(players.back()->rootMovie(), 10);
        EXPECT_TRUE(found);
        // After a failed lookup the EXPECT has already reported it, and the empty static
        // definition lets the caller carry on.
        static CharacterDef none;
        return found ? *found : none;
    }
    std::vector<std::unique_ptr<test::TracingPlayer>> players;
    // Reads records until nextButtonRecord refuses, so a record cut off part way is not returned.
    std::vector<ButtonRecord> records(const CharacterDef& character) {
        std::vector<ButtonRecord> out;
        ButtonRecordCursor cursor = buttonRecords(character);
        ButtonRecord record;
        while (nextButtonRecord(cursor, record)) out.push_back(record);
        return out;
    }
    // conditions, then the block's length, for each condition record.
    std::vector<std::pair<int, int>> conditions(const CharacterDef& character) {
        std::vector<std::pair<int, int>> out;
        ButtonConditionCursor cursor = buttonConditions(character);
        ButtonActionBlock block;
        while (nextButtonCondition(cursor, block)) out.emplace_back(block.conditions, block.codeEnd - block.codePos);
        return out;
    }
};

// trackAsMenu passed as true reads back as 1. 65 << 9 sets bits above the nine transition bits,
// and they come back unchanged.
TEST_F(ButtonRecords, ReadsRecordsAndConditionsOfTheNewerForm) {
    MovieBuilder movie(6);
    ColorTransform half;
    half.aMul = 128;
    test::defineButton2(movie, 10,
                        {{.states = test::kUp | test::kHit, .id = 1, .layer = 3, .matrix = test::translate(40, 60)},
                         {.states = test::kDown, .id = 2, .layer = 7, .colorTransform = half}},
                        {{test::kOnPress, "push 1\npop"}, {test::kOnRelease | (65 << 9), "stop"}}, true);
    movie.showFrame();
    const CharacterDef& character = button(movie);
    EXPECT_EQ(character.button.trackAsMenu, 1);
    std::vector<ButtonRecord> read = records(character);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].states, test::kUp | test::kHit);
    EXPECT_EQ(read[0].characterId, 1);
    EXPECT_EQ(read[0].layer, 3);
    EXPECT_EQ(read[0].matrix.tx, 40);
    EXPECT_EQ(read[0].matrix.ty, 60);
    EXPECT_EQ(read[1].states, test::kDown);
    EXPECT_EQ(read[1].layer, 7);
    EXPECT_EQ(read[1].colorTransform.aMul, 128);
    // push 1 / pop is 9 bytes and the end code; stop is 1 and the end code (last: to the tag's end).
    EXPECT_EQ(conditions(character),
              (std::vector<std::pair<int, int>>{{test::kOnPress, 10}, {test::kOnRelease | (65 << 9), 2}}));
}

// In version 4 the records carry no color transforms; the ButtonCxform tag for button 10 gives
// them in record order, red for the first and none for the second. The single action block, stop
// plus its end code, is 2 bytes, and there are no condition records.
TEST_F(ButtonRecords, TheOlderFormTakesItsColorTransformsFromTheirOwnTag) {
    MovieBuilder movie(4);
    test::defineButton1(movie, 10, {{.states = test::kUp, .id = 1}, {.states = test::kOver, .id = 2}}, "stop");
    BitWriter cxforms;
    cxforms.u16(10);
    ColorTransform red;
    red.rAdd = 255;
    test::writeCxform(cxforms, red);
    test::writeCxform(cxforms, ColorTransform{});
    movie.tag(test::kTagButtonCxformCode, cxforms);
    movie.showFrame();
    const CharacterDef& character = button(movie);
    std::vector<ButtonRecord> read = records(character);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].colorTransform.rAdd, 255);
    EXPECT_EQ(read[1].colorTransform.rAdd, 0);
    ButtonActionBlock release;
    ASSERT_TRUE(buttonReleaseBlock(character, release));
    EXPECT_EQ(release.codeEnd - release.codePos, 2);
    EXPECT_TRUE(conditions(character).empty());
}

// Condition lists whose offsets point past the tag, back into the record, or nowhere.
TEST_F(ButtonRecords, BrokenConditionOffsetsEndTheList) {
    // Each body is button 10, a zero flag byte, the action offset and the end of the empty record
    // list. Two condition records follow, each with 4 header bytes, one with 5 code bytes and one
    // with 1.
    struct Case {
        uint16_t actionOffset;
        uint16_t firstSize;
        size_t expected;
    };
    // An offset of 0xFFF0 points past the tag, so nothing is read. With an offset of 3 the first
    // record is found, and its size decides the rest: 9 covers its 4 header and 5 code bytes and
    // reaches the second, while 2 points back inside it and 0x7000 past the tag, each ending the
    // list after one.
    for (const Case& c : {Case{0xFFF0, 0, 0}, Case{3, 2, 1}, Case{3, 0x7000, 1}, Case{3, 9, 2}}) {
        MovieBuilder movie(6);
        BitWriter body;
        body.u16(10).u8(0).u16(c.actionOffset).u8(0);  // no records
        body.u16(c.firstSize).u16(test::kOnPress).bytes({0x07, 0x00, 0x00, 0x00, 0x00});
        body.u16(0).u16(test::kOnRelease).bytes({0x00});
        movie.tag(test::kTagButton2Code, body);
        movie.showFrame();
        const CharacterDef& character = button(movie);
        EXPECT_TRUE(records(character).empty());
        std::vector<std::pair<int, int>> read = conditions(character);
        EXPECT_EQ(read.size(), c.expected) << c.actionOffset << " " << c.firstSize;
        // Broken offsets may shorten the list, but no block read ends before it starts.
        for (auto [bits, length] : read) EXPECT_GE(length, 0);
    }
}

// The first record is complete, with a layer of 1 and an empty matrix; the second stops after its
// character id, so only the first is read.
TEST_F(ButtonRecords, AButtonCutOffInARecordHasOnlyTheWholeOnes) {
    MovieBuilder movie(6);
    BitWriter body;
    body.u16(10).u8(0).u16(0);
    body.u8(test::kUp).u16(1).u16(1).u8(0);  // a matrix with no fields, then no color transform
    body.u8(test::kOver).u16(2);              // cut off
    movie.tag(test::kTagButton2Code, body);
    movie.showFrame();
    EXPECT_EQ(records(button(movie)).size(), 1u);
}

// Entries follow the order rollOut, rollOver, press, release. An id of 0 means no sound and
// answers false, as does index 4, past the last. On a hit, info is left at the sound's flags, so
// readU8 gives 0x04.
TEST_F(ButtonRecords, FindsEachStateSound) {
    MovieBuilder movie(6);
    test::defineButton2(movie, 10, {{.states = test::kUp, .id = 1}});
    BitWriter sounds;
    sounds.u16(10);
    sounds.u16(0);                      // rollOut: none
    sounds.u16(5).u8(0x04).u16(3);      // rollOver: sound 5 looping 3 times
    sounds.u16(6).u8(0x00);             // press: sound 6
    sounds.u16(0);                      // release: none
    movie.tag(test::kTagButtonSoundCode, sounds);
    movie.showFrame();
    const CharacterDef& character = button(movie);
    uint16_t id = 0;
    TagReader info;
    EXPECT_FALSE(buttonSoundEntry(character, 0, id, info));
    ASSERT_TRUE(buttonSoundEntry(character, 1, id, info));
    EXPECT_EQ(id, 5);
    EXPECT_EQ(info.readU8(), 0x04);
    ASSERT_TRUE(buttonSoundEntry(character, 2, id, info));
    EXPECT_EQ(id, 6);
    EXPECT_FALSE(buttonSoundEntry(character, 3, id, info));
    EXPECT_FALSE(buttonSoundEntry(character, 4, id, info));
}

}  // namespace
}  // namespace vexa
