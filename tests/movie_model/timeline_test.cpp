// Timelines: advancing, looping, seeking forwards and backwards with the merge, labels,
// waiting for data, the quit request and the order in which timelines advance.
#include <gtest/gtest.h>

#include "model_fixture.h"
#include "movie/tag_dispatch.h"
#include "movie/timeline_thread.h"

namespace vexa {
namespace {

using test::defineShape;
using test::doAction;
using test::load;
using test::markersOf;
using test::MovieBuilder;
using test::Place2;
using test::place2;
using test::TagList;
using test::ticks;
using test::translate;
using test::tree;

// A two-byte code block. Its first byte is the value that markersOf reads back.
std::vector<uint8_t> marker(int value) { return {static_cast<uint8_t>(value), 0}; }

TEST(Timeline, SpriteOfTenFramesLoopsToFrameZeroAndRunsItsActionsAgain) {
    TagList sprite;
    for (int frame = 0; frame < 10; ++frame) doAction(sprite, marker(frame + 1)).showFrame();
    MovieBuilder movie(6);
    movie.sprite(10, sprite);
    place2(movie, {.depth = 1, .id = 10});
    movie.showFrame();
    test::ModelPlayer player;
    load(player.rootMovie(), movie.build());
    ASSERT_TRUE(player.started);
    TimelineThread* clip = test::atDepth(player, 1)->thread;
    ASSERT_NE(clip, nullptr);

    // One frame is recorded before the first tick and one after each of 11 ticks, 12 in all. The
    // sprite runs 0 to 9, wraps to 0 and then goes to 1. Each frame entered queues its marker, so
    // 10 is followed by 1 and 2 again.
    std::vector<int> frames{clip->currentFrame};
    for (int tick = 0; tick < 11; ++tick) {
        player.frameStep();
        frames.push_back(clip->currentFrame);
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1}));
    EXPECT_EQ(markersOf(player, test::mainQueue(player)), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 2}));
    // The one-frame main timeline reached its end and stopped without rewinding.
    EXPECT_FALSE(player.rootMovie().playing);
    EXPECT_EQ(player.rootMovie().currentFrame, 0);
}

// Frame 0 places a 5-frame sprite at depth 1 and a shape at depth 2; every later frame
// moves both to x = frame * 100. Frame 3 places a second shape at depth 3, frame 5
// removes it.
std::vector<uint8_t> movingMovie() {
    TagList sprite;
    for (int frame = 0; frame < 5; ++frame) sprite.showFrame();
    MovieBuilder movie(6);
    defineShape(movie, 1);
    movie.sprite(20, sprite);
    place2(movie, {.depth = 1, .id = 20, .matrix = translate(0, 0)});
    place2(movie, {.depth = 2, .id = 1, .matrix = translate(0, 0)});
    movie.showFrame();
    for (int frame = 1; frame < 8; ++frame) {
        // Frames 1 to 7 move depths 1 and 2 to x = frame * 100, so frame 7 has x = 700. Depth 3
        // exists only on frames 3 and 4.
        place2(movie, {.depth = 1, .matrix = translate(frame * 100, 0), .move = true});
        place2(movie, {.depth = 2, .matrix = translate(frame * 100, 0), .move = true});
        if (frame == 3) place2(movie, {.depth = 3, .id = 1, .matrix = translate(5, 5)});
        if (frame == 5) test::remove2(movie, 3);
        movie.showFrame();
    }
    return movie.build();
}

TEST(Timeline, BackwardSeekKeepsStatefulInstancesAndTakesTheTargetFramesMatrices) {
    test::ModelPlayer player;
    load(player.rootMovie(), movingMovie());
    ticks(player, 7);
    ASSERT_EQ(player.rootMovie().currentFrame, 7);
    DisplayObject* sprite = test::atDepth(player, 1);
    DisplayObject* shape = test::atDepth(player, 2);
    sprite->tabIndex = 77;  // marks the old instances
    shape->tabIndex = 77;
    int32_t spriteFrame = sprite->thread->currentFrame;
    // The queues are cleared so that the Construct count checked after the seek counts only what
    // the seek itself queued.
    player.displayList.queues.clear();

    // This is a backward seek from frame 7 to frame 3. Depths 1 and 2 take frame 3's x = 300, and
    // depth 3, placed on frame 3, returns at (5, 5). The dump prints currentFrame + 1, so it reads
    // "frame: 4".
    gotoFrame(player.rootMovie(), 3);
    EXPECT_EQ(tree(player),
              "0 65534 98 - 65536 0 0 65536 0 0\n"
              "  1 20 6 instance1 65536 0 0 65536 300 0\n"
              "  2 1 0 - 65536 0 0 65536 300 0\n"
              "  3 1 0 - 65536 0 0 65536 5 5\n"
              "frame: 4\n");
    // The sprite is the same instance with its own timeline where it was; the shape with
    // a changed transform is a new instance.
    EXPECT_EQ(test::atDepth(player, 1)->tabIndex, 77);
    EXPECT_EQ(test::atDepth(player, 1)->thread->currentFrame, spriteFrame);
    // The shape's transform differs between frames 7 and 3, so it was replaced. The fresh instance
    // has tabIndex -1, not the 77 mark.
    EXPECT_EQ(test::atDepth(player, 2)->tabIndex, -1);
    EXPECT_FALSE(player.rootMovie().playing);
    // The seek runs no instance constructors again for the kept sprite.
    EXPECT_EQ(player.displayList.queues[QueueKind::Construct].count, 0);
}

TEST(Timeline, BackwardSeekLeavesAScriptMovedSpriteWhereTheScriptPutIt) {
    test::ModelPlayer player;
    load(player.rootMovie(), movingMovie());
    ticks(player, 7);
    // A nonzero scriptControlled makes the merge leave the sprite's matrix alone, so it stays at
    // frame 7's x = 700. The shape takes frame 2's x = 200, and depth 3, first placed on frame 3,
    // is gone.
    test::atDepth(player, 1)->scriptControlled = 1;
    gotoFrame(player.rootMovie(), 2);
    EXPECT_EQ(test::atDepth(player, 1)->matrix.tx, 700);
    EXPECT_EQ(test::atDepth(player, 2)->matrix.tx, 200);
    EXPECT_EQ(test::atDepth(player, 3), nullptr);
}

// What the merge keeps at depth 1 when seeking from frame 2 back to frame 0.
TEST(Timeline, MergeRulesAtEqualDepths) {
    struct Case {
        const char* what;
        Place2 first;        // frame 0
        Place2 later;        // frame 1 (a modify, or a new place after a remove)
        // removeFirst puts a remove of depth 1 before the later place, so the later place is a new
        // placement of another character and not a modify.
        bool removeFirst;
        bool scriptControlled;
        // Whether the instance at depth 1 after the seek is the one marked with tabIndex 77.
        bool keepsOld;
        int32_t tx;          // the instance's x after the seek
        // The character id expected at depth 1 after the seek.
        int id;
    } cases[] = {
        {"shape, same transform", {.depth = 1, .id = 1}, {.depth = 1, .ratio = 0, .move = true}, false, false, true, 0, 1},
        {"shape, moved", {.depth = 1, .id = 1}, {.depth = 1, .matrix = translate(90, 0), .move = true}, false, false,
         false, 0, 1},
        {"shape, other ratio", {.depth = 1, .id = 1}, {.depth = 1, .ratio = 5, .move = true}, false, false, false, 0, 1},
        {"sprite, moved", {.depth = 1, .id = 20}, {.depth = 1, .matrix = translate(90, 0), .move = true}, false, false,
         true, 0, 20},
        {"sprite, moved by a script", {.depth = 1, .id = 20}, {.depth = 1, .matrix = translate(90, 0), .move = true},
         false, true, true, 90, 20},
        {"another sprite, same ratio", {.depth = 1, .id = 20}, {.depth = 1, .id = 21}, true, false, true, 0, 21},
        {"shape where a sprite was", {.depth = 1, .id = 1}, {.depth = 1, .id = 20}, true, false, false, 0, 1},
        {"sprite where a shape was", {.depth = 1, .id = 20}, {.depth = 1, .id = 1}, true, false, false, 0, 20},
    };
    // Each case builds a movie with shape 1 and two two-frame sprites, 20 and 21. It ticks to
    // frame 2, marks the instance at depth 1, optionally flags it as script-controlled, and seeks
    // to frame 0. Per the table, a shape survives only if nothing about it changed. A sprite
    // survives a move and takes frame 0's x unless a script moved it (it then stays at 90). Sprite
    // 21 in place of sprite 20 is kept with id 21. A shape and a sprite never replace one another
    // in place.
    for (const Case& c : cases) {
        TagList sprite;
        sprite.showFrame().showFrame();
        MovieBuilder movie(6);
        defineShape(movie, 1);
        movie.sprite(20, sprite).sprite(21, sprite);
        place2(movie, c.first);
        movie.showFrame();
        if (c.removeFirst) test::remove2(movie, 1);
        place2(movie, c.later);
        movie.showFrame().showFrame();
        test::ModelPlayer player;
        load(player.rootMovie(), movie.build());
        ticks(player, 2);
        DisplayObject* old = test::atDepth(player, 1);
        ASSERT_NE(old, nullptr) << c.what;
        old->tabIndex = 77;
        old->scriptControlled = c.scriptControlled;

        gotoFrame(player.rootMovie(), 0);
        DisplayObject* now = test::atDepth(player, 1);
        ASSERT_NE(now, nullptr) << c.what;
        EXPECT_EQ(now->tabIndex == 77, c.keepsOld) << c.what;
        EXPECT_EQ(now->matrix.tx, c.tx) << c.what;
        EXPECT_EQ(now->character->id, c.id) << c.what;
        EXPECT_EQ(now->next, nullptr) << c.what;  // one instance at depth 1
    }
}

TEST(Timeline, BackwardSeekKeepsScriptDepthsAndParksRemovedClipsWithUnloadHandlers) {
    TagList sprite;
    sprite.showFrame();
    MovieBuilder movie(6);
    defineShape(movie, 1);
    movie.sprite(30, sprite);
    place2(movie, {.depth = 1, .id = 1});
    movie.showFrame();
    place2(movie, {.depth = 10, .id = 30, .clipActions = std::vector<uint8_t>{4, 0, 0, 0, 0}});
    movie.showFrame();
    test::ModelPlayer player;
    // With this flag set, the depth-10 clip, whose placement carries clip actions, reacts to every
    // event. Removing it therefore queues an unload event.
    player.clipsWithActionsReact = true;
    load(player.rootMovie(), movie.build());
    ticks(player, 1);
    MovieStream& root = player.rootMovie();
    // This placement mimics a script's attach: depth 16384 with kScriptCreatedRatio. The backward
    // seek must leave it in place.
    PlaceInfo attach;
    attach.character = findCharacter(root, 30);
    attach.depth = 16384;
    attach.ratio = kScriptCreatedRatio;
    attach.flags = kPlaceHasCharacter | kPlaceHasName;
    attach.name = "attached";
    attach.version = 6;
    ASSERT_NE(placeObject(player.displayList, *root.clip, attach), nullptr);
    // The depth-10 clip, placed on frame 1. Frame 0 does not have it.
    DisplayObject* removed = test::atDepth(player, 10);
    player.displayList.queues.clear();

    // Seeking to frame 0 should drop depth 10. Because the clip has an unload handler, it is
    // parked at depth -11 rather than removed at once. The attached clip at 16384 stays.
    gotoFrame(root, 0);
    EXPECT_EQ(tree(player),
              "0 65534 98 - 65536 0 0 65536 0 0\n"
              "  -11 30 6 instance1 65536 0 0 65536 0 0\n"
              "  1 1 0 - 65536 0 0 65536 0 0\n"
              "  16384 30 6 attached 65536 0 0 65536 0 0\n"
              "frame: 1\n");
    // Its unload event waits in the main queue; the parked clip no longer plays.
    std::vector<test::QueuedItem> items = test::itemsOf(test::mainQueue(player));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].target, removed);
    EXPECT_EQ(items[0].event, 2);
    EXPECT_TRUE(removed->thread->unloaded);

    player.frameStep();  // parked clips go at the end of the frame
    EXPECT_EQ(tree(player),
              "0 65534 98 - 65536 0 0 65536 0 0\n"
              "  1 1 0 - 65536 0 0 65536 0 0\n"
              "  16384 30 6 attached 65536 0 0 65536 0 0\n"
              "frame: 1\n");
    EXPECT_EQ(test::mainQueue(player).count, 0);  // nothing aimed at the gone clip remains
}

TEST(Timeline, ForwardSeekRunsOnlyTheTargetFramesActions) {
    MovieBuilder movie(6);
    for (int frame = 0; frame < 6; ++frame) doAction(movie, marker(frame + 1)).showFrame();
    test::ModelPlayer player;
    load(player.rootMovie(), movie.build());
    // A forward seek from frame 0 to 4 queues only frame 4's marker 5 after frame 0's marker 1.
    // The actions of frames 1 to 3 are skipped.
    gotoFrame(player.rootMovie(), 4);
    EXPECT_EQ(player.rootMovie().currentFrame, 4);
    EXPECT_EQ(markersOf(player, test::mainQueue(player)), (std::vector<int>{1, 5}));
    // Past the last frame: the timeline stops at its end.
    EXPECT_EQ(seekFrame(player.rootMovie(), 40, true), kTimelineEndReached);
    // The movie has six frames, so seeking to 40 leaves currentFrame at 5, its last frame, and
    // returns kTimelineEndReached.
    EXPECT_EQ(player.rootMovie().currentFrame, 5);
}

TEST(Timeline, ALoadingMovieWaitsAtItsLastCompleteFrame) {
    MovieBuilder movie(6);
    defineShape(movie, 1);
    for (int frame = 0; frame < 20; ++frame) {
        place2(movie, {.depth = 1 + frame, .id = 1});
        movie.showFrame();
    }
    std::vector<uint8_t> bytes = movie.build();
    test::ModelPlayer player;
    MovieStream& stream = player.rootMovie();
    size_t sent = 0;
    // Feeds the bytes one at a time until lastLoadedFrame reaches the wanted frame, so the stream
    // stops partway into the next frame's tags.
    auto pushUntilFrame = [&](int32_t frame) {
        while (stream.lastLoadedFrame < frame && sent < bytes.size()) {
            stream.pushBytes(&bytes[sent++], 1);
            stream.processArrived();
        }
    };
    pushUntilFrame(4);
    ASSERT_EQ(stream.lastLoadedFrame, 4);
    // Ten ticks stay on frame 4, the last complete frame, while playing stays true. Waiting for
    // data does not stop the timeline.
    ticks(player, 10);
    EXPECT_EQ(stream.currentFrame, 4);
    EXPECT_TRUE(stream.playing);
    pushUntilFrame(5);
    ticks(player, 1);
    EXPECT_EQ(stream.currentFrame, 5);
    // Frame 5 places its shape at depth 1 + 5 = 6, so that instance exists only once frame 5 has
    // been entered.
    EXPECT_NE(test::atDepth(player, 6), nullptr);
}

TEST(Timeline, PlayFromTheMenuRestartsANonLoopingTimelineAtItsEnd) {
    MovieBuilder movie(6);
    movie.showFrame().showFrame().showFrame();
    test::ModelPlayer player;
    load(player.rootMovie(), movie.build());
    MovieStream& root = player.rootMovie();
    // With loop off, three ticks on a three-frame movie stop it on frame 2.
    root.loop = false;
    ticks(player, 3);
    EXPECT_EQ(root.currentFrame, 2);
    EXPECT_FALSE(root.playing);
    // play with false leaves a timeline that stopped at its end where it is. play with true
    // rewinds it to frame 0 and plays.
    play(root, false);
    EXPECT_EQ(root.currentFrame, 2);
    play(root, true);
    EXPECT_EQ(root.currentFrame, 0);
    EXPECT_TRUE(root.playing);
}

TEST(Timeline, LabelsAreFoundWithoutRegardToCaseFromAFrameOn) {
    MovieBuilder movie(6);
    test::frameLabel(movie, "Start").showFrame().showFrame();
    test::frameLabel(movie, "middle").showFrame().showFrame();
    test::frameLabel(movie, "Middle").showFrame();
    test::ModelPlayer player;
    load(player.rootMovie(), movie.build());
    MovieStream& root = player.rootMovie();
    // findLabel ignores case and returns the first match at or after the start frame. "MIDDLE"
    // hits "middle" on frame 2 before "Middle" on frame 4, starting from frame 3 finds frame 4,
    // and a missing label gives -1.
    EXPECT_EQ(findLabel(root, "START"), 0);
    EXPECT_EQ(findLabel(root, "MIDDLE"), 2);
    EXPECT_EQ(findLabel(root, "middle", 3), 4);
    EXPECT_EQ(findLabel(root, "end"), -1);
    // label holds only the current frame's own label. It is empty on frame 1, which has none, and
    // becomes "middle" on frame 2.
    EXPECT_EQ(root.label, "Start");
    ticks(player, 1);
    EXPECT_EQ(root.label, "");
    ticks(player, 1);
    EXPECT_EQ(root.label, "middle");
}

TEST(Timeline, ThreadsAdvanceNewestFirstWithLevelZeroLast) {
    TagList inner;
    inner.showFrame();
    TagList outer;
    place2(outer, {.depth = 1, .id = 2});
    outer.showFrame();
    MovieBuilder movie(6);
    movie.sprite(2, inner).sprite(3, outer);
    place2(movie, {.depth = 1, .id = 3});
    movie.showFrame();
    test::ModelPlayer player;
    load(player.rootMovie(), movie.build());
    DisplayObject* outerClip = test::atDepth(player, 1);
    DisplayObject* innerClip = findAtDepth(*outerClip, 1);
    std::vector<TimelineThread*> order;
    for (TimelineThread* thread = player.firstThread(); thread; thread = thread->nextThread) order.push_back(thread);
    // The thread list runs inner sprite, outer sprite, root. The most recently created timeline
    // advances first and level 0 last.
    EXPECT_EQ(order, (std::vector<TimelineThread*>{innerClip->thread, outerClip->thread, &player.rootMovie()}));
}

TEST(Timeline, InitActionsRunOncePerMovieEvenAfterABackwardSeek) {
    TagList sprite;
    sprite.showFrame();
    MovieBuilder movie(6);
    movie.sprite(40, sprite);
    test::initAction(movie, 40, marker(9));
    test::initAction(movie, 41, marker(8));  // no such sprite
    movie.showFrame().showFrame().showFrame();
    test::ModelPlayer player;
    load(player.rootMovie(), movie.build());
    // On a three-frame movie, seven ticks pass frames 1, 2, 0, 1, 2, 0, 1. Sprite 40's init action
    // is still queued only once (marker 9), and the one for the missing sprite 41 never is.
    ticks(player, 7);  // loops back to frame 0 twice
    EXPECT_EQ(markersOf(player, player.displayList.queues[QueueKind::Init]), (std::vector<int>{9}));
}

TEST(Timeline, ACorruptTagStopsTheTimelineAndTheNextTickQuits) {
    MovieBuilder movie(6);
    defineShape(movie, 1);
    place2(movie, {.depth = 1, .id = 1});
    movie.showFrame();
    movie.raw({0x3F, 0x03, 0xFF, 0xFF, 0xFF, 0xFF});  // a negative long length
    movie.showFrame();
    test::ModelPlayer player;
    load(player.rootMovie(), movie.build());
    // The first tick reaches the bad tag, stops the timeline and sets quitRequested, but sends no
    // host command yet.
    ticks(player, 1);
    EXPECT_TRUE(player.quitRequested);
    EXPECT_FALSE(player.rootMovie().playing);
    EXPECT_TRUE(player.commands.empty());
    // The next tick sends the quit command and clears the request. The root is left unloaded: the
    // dump is empty and headerParsed is false.
    ticks(player, 1);
    EXPECT_EQ(player.commands, (std::vector<std::string>{"TWCommand:quit"}));
    EXPECT_FALSE(player.quitRequested);
    EXPECT_EQ(tree(player), "frame: 0\n");
    EXPECT_FALSE(player.rootMovie().headerParsed);
}

TEST(Timeline, TheEndOfTheFileEndsATagListWithoutEndTag) {
    MovieBuilder movie(6);
    movie.withoutEndTag();
    movie.showFrame().showFrame();
    test::ModelPlayer player;
    load(player.rootMovie(), movie.build());
    ticks(player, 1);
    // With no end tag, the end of the bytes ends the tag list. Frame 1 is reached, and the next
    // tick wraps to frame 0 as usual, still playing.
    EXPECT_EQ(player.rootMovie().currentFrame, 1);
    ticks(player, 1);  // the end: back to frame 0
    EXPECT_EQ(player.rootMovie().currentFrame, 0);
    EXPECT_TRUE(player.rootMovie().playing);
}

}  // namespace
}  // namespace vexa
