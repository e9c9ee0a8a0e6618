// Key events through a player: the Key object's answers and listeners, the key clip
// events and handler methods, key-press clip-action records, and the redraw that
// updateAfterEvent asks for.
#include <gtest/gtest.h>

#include "keyboard/keyboard_fixture.h"

namespace vexa::test {
namespace {

// Shows a frame, loads the movie into the root and hands back its trace. Later traced() calls in
// these tests show only output since the previous call.
std::string start(TracingPlayer& player, MovieBuilder& movie) {
    movie.showFrame();
    loadMovie(player.rootMovie(), movie);
    return player.traced();
}

const std::string kKeyObject = var("Key");

// Each listener trace line reads "down code ascii isDown(65) isDown(SHIFT)" or "up code isDown(65)
// isToggled(65)".
TEST(KeyEvents, TheKeyObjectAndItsListenersSeeEachPressAndRelease) {
    MovieBuilder movie = squareMovie();
    doAction(movie, let("l", "push 0, \"Object\" newObject\n") +
                        method(var("l"), "onKeyDown", "",
                               traceJoined({str("down"), call("Key", "getCode"), call("Key", "getAscii"),
                                            call("Key", "isDown", {num(65)}),
                                            call("Key", "isDown", {kKeyObject + "push \"SHIFT\" getMember\n"})})) +
                        method(var("l"), "onKeyUp", "",
                               traceJoined({str("up"), call("Key", "getCode"), call("Key", "isDown", {num(65)}),
                                            call("Key", "isToggled", {num(65)})})) +
                        run(call("Key", "addListener", {var("l")})) + "stop\n");
    TracingPlayer player;
    EXPECT_EQ(start(player, movie), "");
    // Shift pressed alone gives code 16 with ascii 0. Shifted A gives ascii 65, upper case. Once A
    // is released it is no longer down but stays toggled from its press, through the shift release
    // too.
    keyDown(player, keyMessage(16, {.shift = true}));
    keyDown(player, keyMessage('A', {.shift = true}));
    characterInput(player, 'A');
    keyUp(player, keyMessage('A', {.shift = true}));
    keyUp(player, keyMessage(16));
    EXPECT_EQ(player.traced(),
              "down 16 0 false true\n"
              "down 65 65 true true\n"
              "up 65 false true\n"
              "up 16 false true");
    // Delete gives 127, F5 0 with its own code; A stays toggled by its press; keys are
    // neither down nor toggled once the window lost the keyboard focus.
    pressKey(player, 46);
    pressKey(player, 116);
    keyDown(player, keyMessage('B'));
    keyboardFocusChanged(player, false);
    keyUp(player, keyMessage('B'));
    EXPECT_EQ(player.traced(),
              "down 46 127 false false\nup 46 false true\n"
              "down 116 0 false false\nup 116 false true\n"
              "down 66 98 false false\nup 66 false false");
}

// Expected order for one press: the clip's key-down record (traced "a record down"), then the
// clip's onKeyDown method, then the Key listeners; the key-up record runs on release.
TEST(KeyEvents, ClipsGetKeyEventsFromRecordsThenMethodsBeforeTheListeners) {
    MovieBuilder movie = squareMovie();
    // Clip "a" at depth 1 carries two records, one for key-down and one for key-up.
    placeSquare(movie, 1, "a", 0, 0,
                clipActions({{0x40, "push \"a record down\" trace"}, {0x80, "push \"a record up\" trace"}}));
    doAction(movie, method(var("a"), "onKeyDown", "", "push \"a method down\" trace\n") +
                        let("l", "push 0, \"Object\" newObject\n") +
                        method(var("l"), "onKeyDown", "", "push \"listener down\" trace\n") +
                        run(call("Key", "addListener", {var("l")})) + "stop\n");
    TracingPlayer player;
    start(player, movie);
    pressKey(player, 'X', 'x');
    EXPECT_EQ(player.traced(), "a record down\na method down\nlistener down\na record up");
}

TEST(KeyEvents, KeyPressRecordsRunForTheirKeyOnly) {
    MovieBuilder movie = squareMovie();
    // Each 0x20000 record names its key. Clip a takes 'x', 13 and 1, and clip b takes 'x' and 'y',
    // so 'x' is claimed by both.
    placeSquare(movie, 1, "a", 0, 0,
                keyedClipActions({{0x20000, "push \"a pressed x\" trace", 'x'},
                                  {0x20000, "push \"a pressed enter\" trace", 13},
                                  {0x20000, "push \"a pressed left\" trace", 1}}));
    placeSquare(movie, 2, "b", 40, 0, keyedClipActions({{0x20000, "push \"b pressed x\" trace", 'x'},
                                                        {0x20000, "push \"b pressed y\" trace", 'y'}}));
    TracingPlayer player;
    start(player, movie);
    // The first clip in display-list order that takes the key ends the input.
    pressKey(player, 'X', 'x');
    pressKey(player, 'Y', 'y');
    // 'z' matches no record, so nothing is traced.
    pressKey(player, 'Z', 'z');
    // Enter types no character here, yet its record keyed 13 still runs.
    pressKey(player, 13);
    // Virtual key 37 (left) matches the record keyed 1, the engine code for left in the
    // translation table.
    pressKey(player, 37);
    EXPECT_EQ(player.traced(), "a pressed x\nb pressed y\na pressed enter\na pressed left");
}

TEST(KeyEvents, UpdateAfterEventRedrawsOnceAtTheEndOfTheKeyEvent) {
    MovieBuilder movie = squareMovie();
    // The handler calls updateAfterEvent twice, but only one redraw should follow the event.
    doAction(movie, let("l", "push 0, \"Object\" newObject\n") +
                        method(var("l"), "onKeyDown", "",
                               "push 0, \"updateAfterEvent\" callFunction pop\n"
                               "push 0, \"updateAfterEvent\" callFunction pop\n") +
                        run(call("Key", "addListener", {var("l")})) + "stop\n");
    TracingPlayer player;
    start(player, movie);
    pressKey(player, 13);
    EXPECT_EQ(player.redraws, 1);
    // The request flag is cleared after the redraw, so the next event starts without a pending
    // redraw.
    EXPECT_FALSE(player.redrawAfterEvent);
    pressKey(player, 'A', 'a');
    // The second key event adds exactly one more redraw, one per event.
    EXPECT_EQ(player.redraws, 2);
}

TEST(KeyEvents, KeysWhileThePlayerUnloadsAreDropped) {
    MovieBuilder movie = squareMovie();
    placeSquare(movie, 1, "a", 0, 0, clipActions({{0x40, "push \"down\" trace"}}));
    TracingPlayer player;
    start(player, movie);
    // While unloading, the press runs no clip action and is not even recorded as the last key, so
    // keys.last.code stays 0.
    player.unloading = true;
    pressKey(player, 'A', 'a');
    EXPECT_EQ(player.traced(), "");
    EXPECT_EQ(player.keys.last.code, 0);
    player.unloading = false;
    pressKey(player, 'A', 'a');
    EXPECT_EQ(player.traced(), "down");
}

}  // namespace
}  // namespace vexa::test
