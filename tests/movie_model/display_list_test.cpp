// The display list: placing at occupied depths, the kind rules of the modify command,
// script control, default names, parking clips with unload handlers, depth swaps.
#include <gtest/gtest.h>

#include "model_fixture.h"
#include "movie/timeline_thread.h"

namespace vexa {
namespace {

using test::defineShape;
using test::load;
using test::MovieBuilder;
using test::place2;
using test::TagList;
using test::ticks;
using test::translate;
using test::tree;

TEST(DisplayList, OccupiedDepthKeepsBothBeforeVersionSixAndIgnoresTheSecondFromSixOn) {
    for (int version : {5, 6}) {
        MovieBuilder movie(version);
        defineShape(movie, 1);
        defineShape(movie, 2);
        place2(movie, {.depth = 5, .id = 1});
        place2(movie, {.depth = 5, .id = 2, .matrix = translate(10, 0)});
        movie.showFrame();
        test::ModelPlayer player;
        load(player.rootMovie(), movie.build());
        std::string expected = "0 65534 98 - 65536 0 0 65536 0 0\n";
        if (version == 5) expected += "  5 2 0 - 65536 0 0 65536 10 0\n";  // the newer one is drawn below
        expected += "  5 1 0 - 65536 0 0 65536 0 0\nframe: 1\n";
        // Each tree line gives the depth, the character id, a kind number, the instance name or
        // "-", and the matrix with the translation in its last two fields, so translate(10, 0)
        // shows as 10 0.
        EXPECT_EQ(tree(player), expected) << "version " << version;
    }
}

TEST(DisplayList, ModifyReplacesTheCharacterOnlyBetweenKindsThatAllowIt) {
    struct Case {
        uint16_t first;
        uint16_t replacement;
        uint16_t shown;
    } cases[] = {
        {1, 2, 2},    // shape to another shape
        {1, 4, 4},    // shape to a text field
        {4, 1, 1},    // text field to a shape
        {1, 20, 1},   // a shape never becomes a sprite
        {1, 3, 1},    // or a button
        {20, 1, 20},  // a sprite stays a sprite
        {3, 1, 3},    // a button stays a button
        {20, 21, 21}, // sprite to sprite
    };
    // Ids 1 and 2 are shapes, 3 a button, 4 a text field, and 20 and 21 sprites; frame 0 places
    // first at depth 1, and frame 1 modifies depth 1 with the replacement and a move to x 7.
    for (const Case& c : cases) {
        TagList sprite;
        sprite.showFrame();
        MovieBuilder movie(6);
        defineShape(movie, 1);
        defineShape(movie, 2);
        test::defineButton(movie, 3);
        test::defineEditText(movie, 4, true);
        movie.sprite(20, sprite).sprite(21, sprite);
        place2(movie, {.depth = 1, .id = c.first});
        movie.showFrame();
        place2(movie, {.depth = 1, .id = c.replacement, .matrix = translate(7, 0), .move = true});
        movie.showFrame();
        test::ModelPlayer player;
        load(player.rootMovie(), movie.build());
        ticks(player, 1);
        DisplayObject* node = test::atDepth(player, 1);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->character->id, c.shown) << c.first << " to " << c.replacement;
        // The matrix change applies even when the character swap is refused.
        EXPECT_EQ(node->matrix.tx, 7) << c.first << " to " << c.replacement;
    }
}

TEST(DisplayList, ScriptControlledInstancesIgnoreModifyButNotRemove) {
    MovieBuilder movie(6);
    defineShape(movie, 1);
    place2(movie, {.depth = 1, .id = 1});
    movie.showFrame();
    place2(movie, {.depth = 1, .matrix = translate(50, 0), .move = true});
    movie.showFrame();
    test::remove2(movie, 1);
    movie.showFrame();
    test::ModelPlayer player;
    load(player.rootMovie(), movie.build());
    // Marking the instance script-controlled after loading makes the frame-1 move leave x at 0,
    // but the frame-2 remove still takes it away.
    test::atDepth(player, 1)->scriptControlled = 1;
    ticks(player, 1);
    EXPECT_EQ(test::atDepth(player, 1)->matrix.tx, 0);
    ticks(player, 1);
    EXPECT_EQ(test::atDepth(player, 1), nullptr);
}

TEST(DisplayList, DefaultNamesCountAcrossTimelines) {
    for (int version : {5, 6}) {
        TagList inner;
        place2(inner, {.depth = 1, .id = 3});
        inner.showFrame();
        MovieBuilder movie(version);
        defineShape(movie, 1);
        test::defineButton(movie, 3);
        test::defineEditText(movie, 4, true);
        movie.sprite(20, inner);
        place2(movie, {.depth = 1, .id = 20});
        place2(movie, {.depth = 2, .id = 1});
        place2(movie, {.depth = 3, .id = 20, .name = "hero"});
        place2(movie, {.depth = 4, .id = 4});
        movie.showFrame();
        test::ModelPlayer player;
        load(player.rootMovie(), movie.build());
        // instanceN numbers come from one counter shared by the root and sprite timelines, in
        // placement order: the first sprite is instance1 and its button instance2, the named
        // sprite keeps "hero" and takes no number, and its button is instance3; shapes get no
        // name, and the text field gets instance4 only from version 6.
        std::string expected =
            "0 65534 98 - 65536 0 0 65536 0 0\n"
            "  1 20 6 instance1 65536 0 0 65536 0 0\n"
            "    1 3 2 instance2 65536 0 0 65536 0 0\n"
            "  2 1 0 - 65536 0 0 65536 0 0\n"
            "  3 20 6 hero 65536 0 0 65536 0 0\n"
            "    1 3 2 instance3 65536 0 0 65536 0 0\n";
        expected += version >= 6 ? "  4 4 9 instance4 65536 0 0 65536 0 0\n" : "  4 4 9 - 65536 0 0 65536 0 0\n";
        expected += "frame: 1\n";
        EXPECT_EQ(tree(player), expected) << "version " << version;
    }
}

// A clip at depth 5 whose placement carries clip actions; frame 1 removes it.
std::vector<uint8_t> removedClipMovie() {
    TagList sprite;
    sprite.showFrame();
    MovieBuilder movie(6);
    movie.sprite(20, sprite);
    // The same six clip-action bytes serve both removal tests; whether they react depends on the
    // player's clipsWithActionsReact.
    place2(movie, {.depth = 5, .id = 20, .clipActions = std::vector<uint8_t>{0, 0, 4, 0, 0, 0}});
    movie.showFrame();
    test::remove2(movie, 5);
    movie.showFrame();
    return movie.build();
}

TEST(DisplayList, AClipWithAnUnloadHandlerStaysParkedUntilTheEndOfTheFrame) {
    test::ModelPlayer player;
    player.clipsWithActionsReact = true;
    load(player.rootMovie(), removedClipMovie());
    DisplayObject* clip = test::atDepth(player, 5);
    ASSERT_EQ(clip->thread->clipActionsLength, 6);
    // Queues are emptied after loading, so only what the remove adds is checked.
    player.displayList.queues.clear();

    advance(player.rootMovie());  // the timeline's remove command
    // The removed clip stays in the tree, moved from depth 5 to -6.
    EXPECT_EQ(tree(player),
              "0 65534 98 - 65536 0 0 65536 0 0\n"
              "  -6 20 6 instance1 65536 0 0 65536 0 0\n"
              "frame: 2\n");
    EXPECT_TRUE(player.displayList.parkedClips);
    EXPECT_TRUE(clip->thread->unloaded);
    // Unload (event 2) queued; a second remove of the parked clip does nothing.
    EXPECT_EQ(test::markersOf(player, test::mainQueue(player)), (std::vector<int>{-3}));
    removeObject(player.displayList, clip);
    EXPECT_EQ(test::atDepth(player, -6), clip);

    // purgeParked drops the parked clip and every queued item aimed at it, and clears the
    // parkedClips flag.
    purgeParked(player.displayList);
    EXPECT_EQ(tree(player), "0 65534 98 - 65536 0 0 65536 0 0\nframe: 2\n");
    EXPECT_FALSE(player.displayList.parkedClips);
    EXPECT_EQ(test::mainQueue(player).count, 0);  // nothing aimed at the gone clip remains
}

TEST(DisplayList, AClipWithoutUnloadHandlerGoesAtOnce) {
    test::ModelPlayer player;
    load(player.rootMovie(), removedClipMovie());
    // Without clipsWithActionsReact the remove takes the clip out on the same tick.
    ticks(player, 1);
    EXPECT_EQ(tree(player), "0 65534 98 - 65536 0 0 65536 0 0\nframe: 2\n");
    // Its timeline left the thread list with it.
    EXPECT_EQ(player.firstThread(), &player.rootMovie());
}

TEST(DisplayList, SwapDepthsMovesToAnEmptyDepthAndExchangesWithAnOccupiedOne) {
    MovieBuilder movie(6);
    defineShape(movie, 1);
    defineShape(movie, 2);
    defineShape(movie, 3);
    place2(movie, {.depth = 1, .id = 1});
    place2(movie, {.depth = 2, .id = 2});
    place2(movie, {.depth = 3, .id = 3});
    movie.showFrame();
    test::ModelPlayer player;
    load(player.rootMovie(), movie.build());
    DisplayObject& level = *player.rootMovie().clip;
    // Depth 7 is empty, so the clip at depth 1 just moves there.
    swapDepths(level, test::atDepth(player, 1), 1, 7);
    EXPECT_EQ(tree(player),
              "0 65534 98 - 65536 0 0 65536 0 0\n"
              "  2 2 0 - 65536 0 0 65536 0 0\n"
              "  3 3 0 - 65536 0 0 65536 0 0\n"
              "  7 1 0 - 65536 0 0 65536 0 0\n"
              "frame: 1\n");
    // Depth 7 now holds shape 1, so it and the clip at depth 2 exchange depths.
    swapDepths(level, test::atDepth(player, 2), 2, 7);
    EXPECT_EQ(tree(player),
              "0 65534 98 - 65536 0 0 65536 0 0\n"
              "  2 1 0 - 65536 0 0 65536 0 0\n"
              "  3 3 0 - 65536 0 0 65536 0 0\n"
              "  7 2 0 - 65536 0 0 65536 0 0\n"
              "frame: 1\n");
    // Both objects moved by the swap become script-controlled, while depth 3 was never touched.
    EXPECT_TRUE(test::atDepth(player, 2)->scriptControlled);
    EXPECT_TRUE(test::atDepth(player, 7)->scriptControlled);
    EXPECT_FALSE(test::atDepth(player, 3)->scriptControlled);
}

TEST(DisplayList, ClipDepthAndRawClipActionsComeFromThePlaceCommand) {
    TagList sprite;
    sprite.showFrame();
    MovieBuilder movie(6);
    defineShape(movie, 1);
    movie.sprite(20, sprite);
    // clipDepth 9 comes from the first placement, and the later modify's clipDepth 4 is dropped.
    place2(movie, {.depth = 1, .id = 1, .clipDepth = 9});
    place2(movie, {.depth = 2, .id = 20, .clipActions = std::vector<uint8_t>{1, 2, 3}});
    place2(movie, {.depth = 1, .clipDepth = 4, .move = true});  // ignored by a modify
    movie.showFrame();
    test::ModelPlayer player;
    load(player.rootMovie(), movie.build());
    EXPECT_EQ(test::atDepth(player, 1)->clipDepth, 9);
    const TimelineThread* clip = test::atDepth(player, 2)->thread;
    // The sprite's thread keeps the clip-action bytes exactly as written.
    ASSERT_EQ(clip->clipActionsLength, 3);
    EXPECT_EQ(std::vector<uint8_t>(clip->clipActions, clip->clipActions + 3), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(DisplayList, ConstructorsAreQueuedForNewClipsFromVersionSixOn) {
    for (int version : {5, 6}) {
        TagList sprite;
        sprite.showFrame();
        MovieBuilder movie(version);
        movie.sprite(20, sprite);
        place2(movie, {.depth = 1, .id = 20});
        place2(movie, {.depth = 2, .id = 20});
        movie.showFrame();
        test::ModelPlayer player;
        load(player.rootMovie(), movie.build());
        // The Construct queue holds one item per new sprite clip, in placement order, and only
        // from version 6.
        std::vector<test::QueuedItem> items = test::itemsOf(player.displayList.queues[QueueKind::Construct]);
        if (version < 6) {
            EXPECT_TRUE(items.empty());
            continue;
        }
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].target, test::atDepth(player, 1));
        EXPECT_EQ(items[1].target, test::atDepth(player, 2));
    }
}

TEST(DisplayList, ButtonsGetAScriptObjectFromVersionSixOnAndTabIndexesFromTags) {
    for (int version : {5, 6}) {
        MovieBuilder movie(version);
        test::defineButton(movie, 3);
        place2(movie, {.depth = 1, .id = 3});
        movie.tag(test::kTagTabIndexCode, std::vector<uint8_t>{1, 0, 4, 0});
        movie.tag(test::kTagTabIndexCode, std::vector<uint8_t>{2, 0, 5, 0});  // nothing at depth 2
        movie.showFrame();
        test::ModelPlayer player;
        load(player.rootMovie(), movie.build());
        DisplayObject* button = test::atDepth(player, 1);
        // The tab-index tag sets the button at depth 1 to 4; the tag for the empty depth 2 changes
        // nothing.
        EXPECT_EQ(button->tabIndex, 4);
        EXPECT_EQ(button->buttonState, kButtonStateUp);
        if (version < 6) {
            EXPECT_EQ(button->thread, nullptr);
            continue;
        }
        // From version 6 a button gets a thread that only carries a script object, linked back to
        // the button and already constructed.
        ASSERT_NE(button->thread, nullptr);
        EXPECT_EQ(button->thread->status, kThreadScriptObjectOnly);
        EXPECT_EQ(button->thread->clip, button);
        EXPECT_TRUE(button->constructed);
        // Script objects without a timeline never play: they are not in the thread list.
        EXPECT_EQ(player.firstThread(), &player.rootMovie());
        // seekFrame on such a thread does nothing and returns its status.
        EXPECT_EQ(seekFrame(*button->thread, 3, true), kThreadScriptObjectOnly);
    }
}

TEST(DisplayList, ASpriteInsideItselfIsNotPlaced) {
    TagList sprite;
    // Sprite 20 places itself at two depths inside its own timeline.
    place2(sprite, {.depth = 1, .id = 20});
    place2(sprite, {.depth = 2, .id = 20});
    sprite.showFrame();
    MovieBuilder movie(6);
    movie.sprite(20, sprite);
    place2(movie, {.depth = 1, .id = 20});
    movie.showFrame();
    test::ModelPlayer player;
    load(player.rootMovie(), movie.build());
    // Only the root's placement of sprite 20 appears; the nested ones are skipped without a quit
    // request.
    EXPECT_EQ(tree(player),
              "0 65534 98 - 65536 0 0 65536 0 0\n"
              "  1 20 6 instance1 65536 0 0 65536 0 0\n"
              "frame: 1\n");
    EXPECT_FALSE(player.quitRequested);
}

// Counts invalidations that come with no rect, which are whole-stage redraws; it is a global so
// that the hook lambda, which captures nothing, can reach it.
int wholeStageInvalidations = 0;

TEST(DisplayList, BackgroundColorFromTagsKeepsTheFirst) {
    MovieBuilder movie(6);
    movie.backgroundColor(10, 20, 30).showFrame().backgroundColor(1, 2, 3).showFrame();
    test::ModelPlayer player;
    player.displayList.invalidateHook = [](DisplayList&, const Rect* rect) {
        if (!rect) wholeStageInvalidations++;
    };
    EXPECT_EQ(player.displayList.backgroundColor, kResetBackground);
    wholeStageInvalidations = 0;
    player.displayList.setBackground(kResetBackground, 1);  // the same color: no redraw
    EXPECT_EQ(wholeStageInvalidations, 0);
    // Priority is reset to 0 so that the movie's first background tag, applied with priority 1,
    // can replace the reset color, while the second tag in frame 1 does not.
    player.displayList.backgroundPriority = 0;
    load(player.rootMovie(), movie.build());
    ticks(player, 1);
    EXPECT_EQ(player.displayList.backgroundColor, packRGBA(10, 20, 30));
    EXPECT_EQ(player.displayList.backgroundPriority, 1);
    // unloadAll restores the reset color and priority 0.
    player.unloadAll();
    EXPECT_EQ(player.displayList.backgroundColor, kResetBackground);
    EXPECT_EQ(player.displayList.backgroundPriority, 0);
}

}  // namespace
}  // namespace vexa
