// The keyboard focus: Tab order by tabIndex and by position, arrow keys, the Selection
// object and the focus notifications, a focused clip removed or hidden, and the focus
// rectangle drawn on the stage.
#include <gtest/gtest.h>

#include "keyboard/keyboard_fixture.h"
#include "player/stage_output.h"
#include "render/target_bitmap.h"

namespace vexa::test {
namespace {

// Loads the movie, which runs its first frame, and returns everything traced so far.
std::string start(TracingPlayer& player, MovieBuilder& movie) {
    loadMovie(player.rootMovie(), movie);
    return player.traced();
}

// A Selection listener that traces where the focus went.
const std::string kFocusListener =
    let("listener", "push 0, \"Object\" newObject\n") +
    method(var("listener"), "onSetFocus", "\"from\", \"to\"", traceJoined({str("focus"), var("to")})) +
    run(call("Selection", "addListener", {var("listener")}));

// Builds script that pushes the object variable, the member name and the value script, then stores
// the member.
std::string setMember(const std::string& object, const std::string& name, const std::string& value) {
    return var(object) + str(name) + value + "setMember\n";
}

// Script that makes the named clips tab candidates.
std::string tabEnabled(std::initializer_list<const char*> names) {
    std::string script;
    for (const char* name : names) script += setMember(name, "tabEnabled", "push true\n");
    return script;
}

// Each press sends key code 9, with Shift held when backward is set.
void tab(Player& player, int times, bool backward = false) {
    for (int i = 0; i < times; ++i) pressKey(player, 9, 0, {.shift = backward});
}

TEST(Focus, TabFollowsTabIndexAndWrapsBothWays) {
    MovieBuilder movie = squareMovie();
    placeSquare(movie, 1, "a", 0, 0);
    placeSquare(movie, 2, "b", 40, 0);
    placeSquare(movie, 3, "c", 80, 0);
    placeSquare(movie, 4, "d", 120, 0);
    // a, b and c get a tabIndex, while d is only tabEnabled.
    doAction(movie, kFocusListener + setMember("a", "tabIndex", num(20)) + setMember("b", "tabIndex", num(-0.5)) +
                        setMember("c", "tabIndex", num(7)) + setMember("d", "tabEnabled", "push true\n") + "stop\n");
    movie.showFrame();
    TracingPlayer player;
    EXPECT_EQ(start(player, movie), "");
    // Only the clips with a tabIndex count (b's truncates to 0), in its order.
    tab(player, 4);
    // The order by tabIndex is b (0), c (7), a (20), and the fourth Tab wraps back to b.
    EXPECT_EQ(player.traced(), "focus _level0.b\nfocus _level0.c\nfocus _level0.a\nfocus _level0.b");
    // Shift+Tab from b wraps to a and then steps down to c.
    tab(player, 2, true);
    EXPECT_EQ(player.traced(), "focus _level0.a\nfocus _level0.c");
}

// No candidate here has a tabIndex, so the order follows position, y first and then x: s, then p,
// then the row below. q and r share a position, so q, at the lower depth, comes first.
TEST(Focus, WithoutTabIndexTabGoesByPositionKeepingDisplayOrderForEqualKeys) {
    MovieBuilder movie = squareMovie();
    TagList holder;
    placeSquare(holder, 1, "inner", 0, 0);
    holder.showFrame();
    movie.sprite(3, holder);
    placeSquare(movie, 1, "p", 100, 0);
    placeSquare(movie, 2, "q", 0, 50);
    placeSquare(movie, 3, "r", 0, 50);
    placeSquare(movie, 4, "s", 0, 0);
    placeSquare(movie, 5, "hidden", 10, 10);
    placeSquare(movie, 6, "refused", 10, 10);
    place2(movie, {.depth = 7, .id = 3, .matrix = translate(3000, 3000), .name = "box"});
    std::string script = kFocusListener + tabEnabled({"p", "q", "r", "s", "hidden", "box.inner"});
    // hidden is not visible, refused turns tabEnabled off and box turns tabChildren off, so
    // neither hidden, refused nor box.inner ever takes the focus.
    script += setMember("hidden", "_visible", "push false\n") + setMember("refused", "tabEnabled", "push false\n") +
              setMember("box", "tabChildren", "push false\n") + "stop\n";
    doAction(movie, script);
    movie.showFrame();
    TracingPlayer player;
    start(player, movie);
    tab(player, 5);
    EXPECT_EQ(player.traced(), "focus _level0.s\nfocus _level0.p\nfocus _level0.q\nfocus _level0.r\nfocus _level0.s");
    // Shift+Tab from s wraps back to r, the last candidate.
    tab(player, 1, true);
    EXPECT_EQ(player.traced(), "focus _level0.r");
}

TEST(Focus, ArrowKeysMoveToTheNearestInstanceThatWay) {
    MovieBuilder movie = squareMovie();
    placeSquare(movie, 1, "a", 0, 0);
    placeSquare(movie, 2, "b", 40, 0);
    placeSquare(movie, 3, "c", 0, 40);
    placeSquare(movie, 4, "far", 150, 0);
    doAction(movie, kFocusListener + tabEnabled({"a", "b", "c", "far"}) + "stop\n");
    movie.showFrame();
    TracingPlayer player;
    start(player, movie);
    // No focus yet: arrows do nothing.
    pressKey(player, 39);
    EXPECT_EQ(player.traced(), "");
    tab(player, 1);
    // Seven presses yield five moves: right to b, down to c, left finds nothing, up to a, right to
    // b, right to far, and the last right finds nothing beyond far.
    for (int32_t arrow : {39, 40, 37, 38, 39, 39, 39}) pressKey(player, arrow);
    EXPECT_EQ(player.traced(),
              "focus _level0.a\nfocus _level0.b\nfocus _level0.c\nfocus _level0.a\nfocus _level0.b\nfocus _level0.far");
}

TEST(Focus, SelectionSetsAndTellsTheFocus) {
    MovieBuilder movie = squareMovie();
    placeSquare(movie, 1, "a", 0, 0);
    placeSquare(movie, 2, "b", 40, 0);
    const std::string selection =
        let("s", "push 0, \"Object\" newObject\n") +
        method(var("s"), "onSetFocus", "\"from\", \"to\"", traceJoined({str("selection"), var("from"), var("to")})) +
        run(call("Selection", "addListener", {var("s")}));
    // setFocus by string path works, a path to nothing returns false and keeps b, and null clears
    // the focus. With no field focused, the begin and caret indices then read -1.
    doAction(movie, selection + method(var("a"), "onKillFocus", "\"to\"", traceJoined({str("a kill"), var("to")})) +
                        method(var("b"), "onSetFocus", "\"from\"", traceJoined({str("b set"), var("from")})) +
                        show(call("Selection", "setFocus", {var("a")})) + show(call("Selection", "getFocus")) +
                        show(call("Selection", "setFocus", {str("_level0.b")})) +
                        show(call("Selection", "setFocus", {str("_level0.nothing")})) +
                        show(call("Selection", "getFocus")) + show(call("Selection", "setFocus", {"push null\n"})) +
                        show(call("Selection", "getFocus")) + show(call("Selection", "getBeginIndex")) +
                        show(call("Selection", "getCaretIndex")) + "stop\n");
    movie.showFrame();
    TracingPlayer player;
    // On the move from a to b, the old clip's onKillFocus runs first, then the new clip's
    // onSetFocus, then the listener.
    EXPECT_EQ(start(player, movie),
              "selection null _level0.a\ntrue\n_level0.a\n"
              "a kill _level0.b\nb set _level0.a\nselection _level0.a _level0.b\ntrue\n"
              "false\n_level0.b\n"
              "selection _level0.b null\ntrue\nnull\n-1\n-1");
}

TEST(Focus, AFocusedClipRemovedHiddenOrUnloadedLosesTheFocus) {
    MovieBuilder movie = squareMovie();
    placeSquare(movie, 1, "a", 0, 0, clipActions({{0x4, "push \"a unloads\" trace"}}));
    placeSquare(movie, 2, "b", 40, 0);
    doAction(movie, run(call("Selection", "setFocus", {var("b")})));
    movie.showFrame();
    remove2(movie, 2);
    // Frame 2 sees b removed, then a focused and hidden, both leaving no focus, then a shown and
    // focused again. Frame 3 removes a, whose clip action traces as it goes, and the focus becomes
    // null.
    doAction(movie, show(call("Selection", "getFocus")) + run(call("Selection", "setFocus", {var("a")})) +
                        setMember("a", "_visible", "push false\n") + show(call("Selection", "getFocus")) +
                        setMember("a", "_visible", "push true\n") + run(call("Selection", "setFocus", {var("a")})) +
                        show(call("Selection", "getFocus")));
    movie.showFrame();
    remove2(movie, 1);
    doAction(movie, show(call("Selection", "getFocus")) + "stop\n");
    movie.showFrame();
    TracingPlayer player;
    // The first frame only sets the focus and traces nothing.
    EXPECT_EQ(start(player, movie), "");
    player.frameStep();
    EXPECT_EQ(player.traced(), "null\nnull\n_level0.a");
    player.frameStep();
    EXPECT_EQ(player.traced(), "a unloads\nnull");
    EXPECT_EQ(player.focus.focusedObject, nullptr);
    // Tab and Enter with nothing left to focus do nothing.
    tab(player, 1);
    pressKey(player, 13);
    EXPECT_EQ(player.traced(), "");
}

uint32_t pixelAt(const TargetBitmap& bitmap, int32_t x, int32_t y) {
    const RenderTarget& target = bitmap.target();
    // Each pixel is four bytes with blue first, so the bytes are rebuilt as 0xRRGGBB to compare
    // with the constants below.
    const uint8_t* p = target.bits + y * target.rowBytes + x * 4;
    return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];  // red, green, blue
}

TEST(Focus, TheFocusRectangleIsDrawnInsideTheFocusedClipsBounds) {
    MovieBuilder movie = squareMovie();
    placeSquare(movie, 1, "a", 40, 60);
    doAction(movie, run(call("Selection", "setFocus", {var("a")})) + "stop\n");
    movie.showFrame();
    TracingPlayer player;
    start(player, movie);
    // The output draws the player's stage into a 200 by 200 client area.
    StageOutput output(player);
    StageLayout layout;
    layout.clientWidth = layout.clientHeight = 200;
    output.setLayout(layout);
    TargetBitmap bitmap;
    ASSERT_TRUE(bitmap.create(kPixelFormat32, 200, 200));
    output.draw(bitmap.target());
    constexpr uint32_t yellow = 0xFFFF00;
    constexpr uint32_t red = 0xC80000;
    constexpr uint32_t white = 0xFFFFFF;
    // Three pixels wide along the inside of the square at (40, 60) to (60, 80).
    EXPECT_EQ(pixelAt(bitmap, 40, 60), yellow);
    EXPECT_EQ(pixelAt(bitmap, 42, 70), yellow);
    EXPECT_EQ(pixelAt(bitmap, 43, 70), red);
    EXPECT_EQ(pixelAt(bitmap, 57, 70), yellow);
    EXPECT_EQ(pixelAt(bitmap, 50, 79), yellow);
    EXPECT_EQ(pixelAt(bitmap, 50, 76), red);
    EXPECT_EQ(pixelAt(bitmap, 39, 70), white);
    // The player-wide setting off: the square alone.
    player.focusRect = false;
    output.draw(bitmap.target());
    EXPECT_EQ(pixelAt(bitmap, 40, 60), red);
    // The clip's own setting wins over the player's.
    player.focus.focusedObject->focusRect = 1;
    output.draw(bitmap.target());
    EXPECT_EQ(pixelAt(bitmap, 40, 60), yellow);
    // With no clip focused there is no rectangle, so the corner shows the square's red.
    setFocus(player, nullptr);
    output.draw(bitmap.target());
    EXPECT_EQ(pixelAt(bitmap, 40, 60), red);
}

}  // namespace
}  // namespace vexa::test
