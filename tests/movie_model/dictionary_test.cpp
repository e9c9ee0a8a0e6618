// The character dictionary and the definition tags: first definition wins, freeing an
// id, the once-only extras of buttons and fonts, video frames, script limits.
#include <gtest/gtest.h>

#include "model_fixture.h"
#include "movie/tag_dispatch.h"
#include "support/bit_writer.h"
#include "support/record_writer.h"

namespace vexa {
namespace {

using test::BitWriter;
using test::defineShape;
using test::load;
using test::MovieBuilder;
using test::place2;
using test::ticks;

TEST(Dictionary, TheFirstDefinitionOfAnIdWins) {
    MovieBuilder movie(6);
    defineShape(movie, 1, Rect{0, 100, 0, 100});
    // A second shape with the same id is ignored, and the placed instance points at the first.
    defineShape(movie, 1, Rect{0, 900, 0, 900});
    place2(movie, {.depth = 1, .id = 1});
    movie.showFrame();
    test::ModelPlayer player;
    load(player.rootMovie(), movie.build());
    CharacterDef* shape = findCharacter(player.rootMovie(), 1);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->bounds, (Rect{0, 100, 0, 100}));
    EXPECT_EQ(shape->kind, kindShape);
    // tagCode records the defining tag, code 2 here.
    EXPECT_EQ(shape->tagCode, 2);
    EXPECT_EQ(test::atDepth(player, 1)->character, shape);
}

TEST(Dictionary, AFreedIdCanBeDefinedAgainWhileOldInstancesKeepTheirDefinition) {
    MovieBuilder movie(6);
    defineShape(movie, 1, Rect{0, 100, 0, 100});
    place2(movie, {.depth = 1, .id = 1});
    movie.showFrame();
    // Freeing id 1 in frame 1 lets the next definition take that id.
    test::freeCharacter(movie, 1);
    defineShape(movie, 1, Rect{0, 900, 0, 900});
    place2(movie, {.depth = 2, .id = 1});
    movie.showFrame();
    test::ModelPlayer player;
    load(player.rootMovie(), movie.build());
    ticks(player, 1);
    // The instance placed in frame 0 keeps its old 100-twip bounds with its definition marked
    // removed, while a lookup of id 1 gives the new definition.
    EXPECT_EQ(test::atDepth(player, 1)->character->bounds.xmax, 100);
    EXPECT_TRUE(test::atDepth(player, 1)->character->removed);
    EXPECT_EQ(test::atDepth(player, 2)->character->bounds.xmax, 900);
    EXPECT_EQ(findCharacter(player.rootMovie(), 1), test::atDepth(player, 2)->character);
}

TEST(Dictionary, ButtonExtrasCountOnceAndFontInfoOnlyForFonts) {
    MovieBuilder movie(6);
    test::defineButton(movie, 3);
    BitWriter first, second, info;
    first.u16(3).u8(0xAA);
    second.u16(3).u8(0xBB);
    // Two color-transform tags for button 3: only the first is kept, its data starting after the
    // 2-byte id and one byte long.
    movie.tag(test::kTagButtonCxformCode, first).tag(test::kTagButtonCxformCode, second);
    info.u16(3).u8(5);
    movie.tag(13, info);  // font info for a button: ignored
    movie.showFrame();
    test::ModelPlayer player;
    load(player.rootMovie(), movie.build());
    CharacterDef* button = findCharacter(player.rootMovie(), 3);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->button.colorTransformSet);
    EXPECT_EQ(player.rootMovie().buffer()[button->button.colorTransform.pos], 0xAA);
    EXPECT_EQ(button->button.colorTransform.length, 1);
    EXPECT_FALSE(button->font.infoSet);
}

TEST(Dictionary, ScriptLimitsGoToThePlayer) {
    MovieBuilder movie(6);
    test::scriptLimits(movie, 1000, 0);
    movie.showFrame();
    test::ModelPlayer player;
    // The defaults before any tag are a recursion limit of 256 and a timeout of 15000 ms; the tag
    // replaces both, including with zero.
    EXPECT_EQ(player.maxRecursion, 256);
    EXPECT_EQ(player.scriptTimeoutMs, 15000);
    load(player.rootMovie(), movie.build());
    EXPECT_EQ(player.maxRecursion, 1000);
    EXPECT_EQ(player.scriptTimeoutMs, 0);
}

TEST(Dictionary, VideoFramesAreStoredAtTheirNumberModuloTheFrameCount) {
    MovieBuilder movie(6);
    BitWriter stream;
    // Stream 7 declares 4 frames and a size of 32 by 24, which is stored as 640 by 480.
    stream.u16(7).u16(4).u16(32).u16(24).u8(0x02).u8(2);
    movie.tag(test::kTagVideoStreamCode, stream);
    BitWriter frame;
    // Frame number 9 of stream 7 carries three data bytes; 9 modulo 4 is 1, so slot 1 holds it and
    // slot 0 stays empty.
    frame.u16(7).u16(9).u8(0x11).u8(0x22).u8(0x33);
    movie.tag(test::kTagVideoFrameCode, frame);
    movie.showFrame();
    test::ModelPlayer player;
    load(player.rootMovie(), movie.build());
    CharacterDef* video = findCharacter(player.rootMovie(), 7);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->video.width, 640);
    EXPECT_EQ(video->video.height, 480);
    EXPECT_EQ(video->video.codec, 2);
    EXPECT_EQ(video->video.currentFrame, -1);
    EXPECT_EQ(video->video.frames[1].length, 3);
    EXPECT_EQ(player.rootMovie().buffer()[video->video.frames[1].pos], 0x11);
    EXPECT_FALSE(video->video.frames[0].present());
}

TEST(Dictionary, EditTextWithoutEmbeddedOutlinesUsesDeviceFonts) {
    for (bool embedded : {true, false}) {
        MovieBuilder movie(6);
        test::defineEditText(movie, 4, embedded);
        movie.showFrame();
        test::ModelPlayer player;
        load(player.rootMovie(), movie.build());
        // Only a text field without embedded outlines switches the display list to device fonts.
        EXPECT_EQ(player.displayList.usesDeviceFonts, !embedded);
        EXPECT_EQ(findCharacter(player.rootMovie(), 4)->bounds, (Rect{0, 2000, 0, 400}));
    }
}

TEST(Dictionary, ExportNamesFollowTheMoviesCaseRuleAndALaterExportReplaces) {
    for (int version : {6, 7}) {
        MovieBuilder movie(version);
        defineShape(movie, 1);
        defineShape(movie, 2);
        // Id 9 is never defined, so its export name finds nothing.
        test::exportAssets(movie, {{1, "Box"}, {9, "missing"}});
        test::exportAssets(movie, {{2, "box"}});
        movie.showFrame();
        test::ModelPlayer player;
        load(player.rootMovie(), movie.build());
        MovieStream& root = player.rootMovie();
        EXPECT_EQ(findExported(root, "missing"), nullptr);
        // From version 7 names match exactly and both entries stay; in version 6 "Box" and "box"
        // are one name, so the later export to shape 2 replaces the first and any casing finds it.
        if (version >= 7) {
            EXPECT_EQ(findExported(root, "Box"), findCharacter(root, 1));
            EXPECT_EQ(findExported(root, "box"), findCharacter(root, 2));
        } else {
            EXPECT_EQ(findExported(root, "BOX"), findCharacter(root, 2));
        }
    }
}

}  // namespace
}  // namespace vexa
