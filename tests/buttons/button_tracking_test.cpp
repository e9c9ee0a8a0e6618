// The tracked button's state machine driven through the mouse entry points: which
// transitions run (traced by the buttons' condition actions), the state each button
// shows, and the clips that act as buttons.
#include <gtest/gtest.h>

#include "buttons/button_fixture.h"
#include "movie/display_list.h"
#include "movie/timeline_thread.h"
#include "player/clip_drag.h"
#include "player/mouse_input.h"
#include "player/player_fixture.h"

namespace vexa {
namespace {

using test::MovieBuilder;

// Pointer steps in stage pixels: move, press, release at the last point.
struct Step {
    char kind;  // 'm' move, 'd' down, 'u' up, 'l' leave
    int x = 0;
    int y = 0;
};

class ButtonTracking : public test::PlayerTest {
protected:
    // Pixels become stage units at 20 per pixel. Presses and releases happen at the last point
    // moved to, and 'l' reports the pointer leaving the stage.
    void play(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            if (step.kind == 'm') at = Point{step.x * 20, step.y * 20};
            if (step.kind == 'm') mouseMove(player, at);
            if (step.kind == 'd') mouseDown(player, at);
            if (step.kind == 'u') mouseUp(player, at);
            if (step.kind == 'l') mouseLeft(player, false);
        }
    }
    // The character shown by the button's first child (0 when none).
    int shownBy(int depth) {
        DisplayObject* button = findAtDepth(*player.rootMovie().clip, depth);
        // With the fixture's records, 1, 2 and 3 are the up, over and down shapes.
        return button && button->firstChild ? button->firstChild->character->id : 0;
    }
    Point at;
};

struct TrackCase {
    const char* name;
    bool trackAsMenu;
    std::vector<Step> steps;
    const char* trace;
};

class TransitionTable : public ButtonTracking, public ::testing::WithParamInterface<TrackCase> {};

TEST_P(TransitionTable, RunsTheTransitionsInOrder) {
    const TrackCase& c = GetParam();
    start(test::twoButtonMovie(c.trackAsMenu));
    play(c.steps);
    EXPECT_EQ(traced(), c.trace);
}

// At 25 the pointer is over a (0..50 pixels), at 125 over b, and at 80 over neither. A move from a
// to b in one step ends a's rollOver before b's starts, and a press begun off a button tracks
// nothing when the pointer later moves on. With trackAsMenu the press passes to b, which then
// takes the release. Leaving the stage while pressed ends with dragOut and releaseOutside.
INSTANTIATE_TEST_SUITE_P(
    Mouse, TransitionTable,
    ::testing::Values(
        TrackCase{"OverAndOff", false, {{'m', 25, 25}, {'m', 80, 25}}, "a rollOver\na rollOut"},
        TrackCase{"FromAToBInOneMove", false, {{'m', 25, 25}, {'m', 125, 25}}, "a rollOver\na rollOut\nb rollOver"},
        TrackCase{"Click", false, {{'m', 25, 25}, {'d'}, {'u'}}, "a rollOver\na press\na release"},
        TrackCase{"ReleaseOutside",
                  false,
                  {{'m', 25, 25}, {'d'}, {'m', 80, 25}, {'u'}},
                  "a rollOver\na press\na dragOut\na releaseOutside"},
        TrackCase{"DragOutAndBack",
                  false,
                  {{'m', 25, 25}, {'d'}, {'m', 80, 25}, {'m', 30, 30}, {'u'}},
                  "a rollOver\na press\na dragOut\na dragOver\na release"},
        TrackCase{"PressedElsewhereIsNoPress", false, {{'m', 80, 25}, {'d'}, {'m', 25, 25}, {'u'}}, "a rollOver"},
        TrackCase{"MenuHandsThePressOn",
                  true,
                  {{'m', 25, 25}, {'d'}, {'m', 125, 25}, {'u'}},
                  "a rollOver\na press\na menuDragOut\nb menuDragOver\nb release"},
        TrackCase{"LeavingTheStage",
                  false,
                  {{'m', 25, 25}, {'d'}, {'l'}},
                  "a rollOver\na press\na dragOut\na releaseOutside"}),
    [](const ::testing::TestParamInfo<TrackCase>& info) { return std::string(info.param.name); });

// A press dragged off the button shows the over state rather than up, and a release there returns
// it to up. The cursor turns to the hand only over a button.
TEST_F(ButtonTracking, EachStateShowsItsRecords) {
    start(test::twoButtonMovie(false));
    EXPECT_EQ(shownBy(1), 1);
    play({{'m', 25, 25}});
    EXPECT_EQ(shownBy(1), 2);
    play({{'d'}});
    EXPECT_EQ(shownBy(1), 3);
    play({{'m', 80, 25}});
    EXPECT_EQ(shownBy(1), 2);  // pressed outside shows the over state
    play({{'u'}});
    EXPECT_EQ(shownBy(1), 1);
    EXPECT_EQ(player.mouse.cursorKind, kMouseCursorArrow);
    play({{'m', 125, 25}});
    EXPECT_EQ(player.mouse.cursorKind, kMouseCursorHand);
}

// Frames 1 and 2 hold both buttons, and a third frame removes a. Seeking back to frame 1 keeps a
// tracked and in its over state, so the press and release still reach it. Once a is removed
// nothing is tracked, and moving off it traces no rollOut.
TEST_F(ButtonTracking, TheTrackedButtonKeepsItsStateThroughASeekAndIsForgottenWhenRemoved) {
    MovieBuilder movie = test::twoButtonMovie(false, "", 2);
    test::remove2(movie, 1);
    movie.showFrame();
    start(movie);
    play({{'m', 25, 25}});
    EXPECT_EQ(traced(), "a rollOver");
    tick();  // frame 2
    gotoFrame(player.rootMovie(), 0);
    EXPECT_EQ(shownBy(1), 2);
    play({{'d'}, {'u'}});
    EXPECT_EQ(traced(), "a press\na release");
    // Frame 3 removes it: nothing is tracked, and nothing happens on the way out.
    gotoFrame(player.rootMovie(), 2);
    EXPECT_EQ(player.displayList.trackedButton, nullptr);
    play({{'m', 80, 25}});
    EXPECT_EQ(traced(), "");
}

// startDrag with true puts c's origin on the pointer, so at 10 pixels its tx is 200. Dropped
// there, it names target, placed at 0, as the clip under it.
TEST_F(ButtonTracking, ADroppedClipNamesTheClipUnderIt) {
    MovieBuilder movie(6);
    movie.frameSize(200, 100);
    test::defineStateShapes(movie);
    test::TagList sprite;
    test::place2(sprite, {.depth = 1, .id = 1});
    sprite.showFrame();
    movie.sprite(20, sprite);
    test::place2(movie, {.depth = 1, .id = 20, .name = "target"});
    test::place2(movie, {.depth = 2, .id = 20, .matrix = test::translate(3000, 0), .name = "c"});
    test::doAction(movie, test::run(test::call("c", "startDrag", {"push true\n"})));
    movie.showFrame();
    start(movie);
    DisplayObject* dragged = findAtDepth(*player.rootMovie().clip, 2);
    ASSERT_TRUE(dragged);
    play({{'m', 10, 10}});
    EXPECT_EQ(dragged->matrix.tx, 200);
    stopDrag(player);
    EXPECT_EQ(dropTargetOf(player, *dragged), "/target");
    play({{'m', 90, 90}});
    EXPECT_EQ(dragged->matrix.tx, 200);  // no longer dragged
}

// Setting enabled to false in frame 1 makes a ignore the pointer: it runs no transitions, keeps
// the up shape and leaves the arrow.
TEST_F(ButtonTracking, ADisabledButtonStaysUpAndRunsNothing) {
    start(test::twoButtonMovie(false, "push \"a\"\ngetVariable\npush \"enabled\", false\nsetMember"));
    play({{'m', 25, 25}, {'d'}, {'u'}});
    EXPECT_EQ(traced(), "");
    EXPECT_EQ(shownBy(1), 1);
    EXPECT_EQ(player.mouse.cursorKind, kMouseCursorArrow);
}

// useHandCursor false changes only the cursor; the rollOver still runs.
TEST_F(ButtonTracking, UseHandCursorFalseKeepsTheArrow) {
    start(test::twoButtonMovie(false, "push \"a\"\ngetVariable\npush \"useHandCursor\", false\nsetMember"));
    play({{'m', 25, 25}});
    EXPECT_EQ(traced(), "a rollOver");
    EXPECT_EQ(player.mouse.cursorKind, kMouseCursorArrow);
}

// The version 5 button's single block runs only on a release over it, not on the press or on the
// drag out and back. The pointer is still over the button afterwards, so it shows the over shape.
TEST_F(ButtonTracking, TheOlderButtonRunsItsBlockOnReleaseOnly) {
    MovieBuilder movie(5);
    movie.frameSize(200, 100);
    test::defineStateShapes(movie);
    test::defineButton1(movie, 10, test::stateRecords(), "push \"released\"\ntrace");
    test::place2(movie, {.depth = 1, .id = 10});
    movie.showFrame();
    start(movie);
    play({{'m', 25, 25}, {'d'}, {'m', 80, 25}, {'m', 25, 25}, {'u'}});
    EXPECT_EQ(traced(), "released");
    EXPECT_EQ(shownBy(1), 2);
}

// The press and release handlers run only for a press over the clip, after its mouseDown handler;
// the second press, at 80 pixels, reaches only mouseDown.
TEST_F(ButtonTracking, AClipWithButtonEventsActsAsAButton) {
    MovieBuilder movie(6);
    movie.frameSize(200, 100);
    test::defineStateShapes(movie);
    test::TagList sprite;
    test::place2(sprite, {.depth = 1, .id = 1});
    sprite.showFrame();
    movie.sprite(20, sprite);
    test::place2(movie, {.depth = 1,
                         .id = 20,
                         .name = "c",
                         .clipActions = test::clipActions({{0x400, "push \"c press\"\ntrace"},
                                                           {0x800, "push \"c release\"\ntrace"},
                                                           {0x10, "push \"c mouseDown\"\ntrace"}})});
    movie.showFrame();
    start(movie);
    play({{'m', 25, 25}, {'d'}, {'u'}, {'m', 80, 25}, {'d'}, {'u'}});
    EXPECT_EQ(traced(), "c mouseDown\nc press\nc release\nc mouseDown");
}

// Moving over nothing redraws once, through the listener's updateAfterEvent, and the request is
// cleared by the end of the event. The wheel gives the listener the delta and the button under the
// point: 500 units is 25 pixels, inside a, while 3000 lies below the 100-pixel stage, so nothing
// is under it.
TEST_F(ButtonTracking, AListenerThatAsksForARedrawGetsItAtTheEndOfTheEventAndHearsTheWheel) {
    start(test::twoButtonMovie(false, R"(
        push "l", 0 initObject setVariable
        push "l" getVariable push "onMouseMove"
        defineFunction "" () { push 0, "updateAfterEvent" callFunction pop }
        setMember
        push "l" getVariable push "onMouseWheel"
        defineFunction "" ("lines", "under") { push "lines" getVariable push " " add2 push "under" getVariable add2 trace }
        setMember
        push "l" getVariable push 1, "Mouse" getVariable push "addListener" callMethod pop
    )"));
    const int before = player.redraws;
    play({{'m', 190, 90}});  // over nothing: only the listener's request redraws
    EXPECT_EQ(player.redraws, before + 1);
    EXPECT_FALSE(player.redrawAfterEvent);
    mouseWheel(player, -3, Point{500, 500});
    mouseWheel(player, 2, Point{3000, 3000});
    EXPECT_EQ(traced(), "-3 _level0.a\n2 ");  // undefined adds nothing in version 6
}

// The listener hears the press made over no button; with no other handlers, the move and the
// release trace nothing.
TEST_F(ButtonTracking, TheMouseListenersHearPressesAndMoves) {
    start(test::twoButtonMovie(false, test::lines({
        "push \"l\", 0",
        "initObject",
        "setVariable",
        "push \"l\"",
        "getVariable",
        "push \"onMouseDown\"",
        "defineFunction \"\" () {",
        "  push \"down\"",
        "  trace",
        "}",
        "setMember",
        "push \"l\"",
        "getVariable",
        "push 1, \"Mouse\"",
        "getVariable",
        "push \"addListener\"",
        "callMethod",
        "pop",
    })));
    play({{'m', 80, 80}, {'d'}, {'u'}});
    EXPECT_EQ(traced(), "down");
}

}  // namespace
}  // namespace vexa

namespace vexa {
namespace {

// A press away from the buttons drags a zoomed view: the point pressed stays under the
// pointer, the view stays inside the movie (200 x 100 pixels), and buttons are not
// tracked meanwhile; without a zoom nothing pans.
TEST_F(ButtonTracking, APressAwayFromTheButtonsPansAZoomedView) {
    // The zoom covers 1000..3000 across and 500..1500 down, half of the 4000 by 2000 movie.
    // Pressing at 80 pixels, off both buttons, and moving 10 pixels left and 5 up shifts the view
    // 200 right and 100 down, with one layout change.
    start(test::twoButtonMovie(false));
    player.stageScale.zoomRect = Rect{1000, 3000, 500, 1500};
    const int layouts = player.layoutChanges;
    play({{'m', 80, 50}, {'d'}, {'m', 70, 45}});
    EXPECT_EQ(player.stageScale.zoomRect, (Rect{1200, 3200, 600, 1600}));
    EXPECT_EQ(player.layoutChanges, layouts + 1);
    // Far to the left and down: held at the movie's right and bottom edges, and the button
    // passed over is not rolled over.
    play({{'m', 10, 0}});
    EXPECT_EQ(player.stageScale.zoomRect, (Rect{2000, 4000, 1000, 2000}));
    // The release ends the pan without moving the view, and the next move over a is an ordinary
    // rollOver.
    play({{'u'}, {'m', 25, 25}});
    EXPECT_EQ(player.stageScale.zoomRect, (Rect{2000, 4000, 1000, 2000}));
    EXPECT_EQ(traced(), "a rollOver");

    // With the zoom cleared, the same press and drag leave the view alone, and panning is not left
    // set.
    player.stageScale.zoomRect = Rect{};
    play({{'m', 80, 50}, {'d'}, {'m', 70, 45}, {'u'}});
    EXPECT_EQ(player.stageScale.zoomRect, Rect{});
    EXPECT_FALSE(player.mouse.panning);
}

}  // namespace
}  // namespace vexa
