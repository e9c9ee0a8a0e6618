// Keys reaching the focused text field: typing pushes the text to the bound variable and
// tells onChanged, the selection keys and the Selection object's text members, Control
// with A, C and V, read-only fields, Tab between fields with onSetFocus and onKillFocus,
// and fields removed while focused or inside their own onChanged.
#include <gtest/gtest.h>

#include "keyboard/keyboard_fixture.h"
#include "support/edit_text_writer.h"
#include "support/timeline_tags.h"

namespace vexa::test {
namespace {

constexpr int32_t kLeft = 37, kHome = 36, kEnd = 35, kBackspace = 8, kDelete = 46, kReturn = 13, kTab = 9;

std::string setMember(const std::string& object, const std::string& name, const std::string& value) {
    return var(object) + str(name) + value + "setMember\n";
}

// A script-made field of the root: name at depth, 100 by 20 pixels at y.
std::string makeField(const std::string& name, int depth, int y, const std::string& type, const std::string& variable) {
    std::string script = run(call("_root", "createTextField", {str(name), num(depth), num(0), num(y), num(100), num(20)}));
    script += setMember(name, "type", str(type));
    if (!variable.empty()) script += setMember(name, "variable", str(variable));
    return script;
}

// Each frame traces the Selection's begin, end and caret indices and the variable v.
const std::string kReportEachFrame =
    method(var("_root"), "onEnterFrame", "",
           traceJoined({call("Selection", "getBeginIndex"), call("Selection", "getEndIndex"),
                        call("Selection", "getCaretIndex"), var("v")}));

void type(Player& player, const std::string& text) {
    for (char c : text) {
        const int32_t key = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
        pressKey(player, key, static_cast<uint8_t>(c));
    }
}

TEST(FieldKeys, TypingEditsTheFocusedFieldAndItsVariable) {
    MovieBuilder movie(6);
    doAction(movie, makeField("f", 5, 0, "input", "v") +
                        method(var("f"), "onChanged", "\"tf\"", traceJoined({str("changed"), var("tf.text"), var("v")})) +
                        show(call("Selection", "setFocus", {var("f")})) + kReportEachFrame + "stop\n");
    movie.showFrame();
    TracingPlayer player;
    loadMovie(player.rootMovie(), movie);
    EXPECT_EQ(player.traced(), "true");
    player.frameStep();
    EXPECT_EQ(player.traced(), "0 0 0 ");
    type(player, "hi");
    EXPECT_EQ(player.traced(), "changed h h\nchanged hi hi");
    // Shift+Left selects the i; typing replaces it.
    pressKey(player, kLeft, 0, {.shift = true});
    player.frameStep();
    EXPECT_EQ(player.traced(), "1 2 1 hi");
    type(player, "o");
    EXPECT_EQ(player.traced(), "changed ho ho");
    pressKey(player, kHome);
    player.frameStep();
    EXPECT_EQ(player.traced(), "0 0 0 ho");
    pressKey(player, kEnd, 0, {.shift = true});
    player.frameStep();
    EXPECT_EQ(player.traced(), "0 2 2 ho");
    pressKey(player, kBackspace);
    EXPECT_EQ(player.traced(), "changed  ");
    // Keys that change nothing tell nobody.
    pressKey(player, kBackspace);
    pressKey(player, kDelete);
    pressKey(player, kReturn);  // a single-line field
    EXPECT_EQ(player.traced(), "");
    type(player, "ab");
    EXPECT_EQ(player.traced(), "changed a a\nchanged ab ab");
    // Control+A and C copy the text; Control+V pastes it at the end.
    pressKey(player, 'A', 1, {.control = true});
    pressKey(player, 'C', 3, {.control = true});
    pressKey(player, kEnd);
    pressKey(player, 'V', 22, {.control = true});
    EXPECT_EQ(player.traced(), "changed abab abab");
    pressKey(player, 'A', 1, {.control = true});
    player.frameStep();
    EXPECT_EQ(player.traced(), "0 4 4 abab");
    // Control+X cuts into the clipboard.
    pressKey(player, 'X', 24, {.control = true});
    EXPECT_EQ(player.traced(), "changed  ");
    EXPECT_EQ(player.editing.clipboard->text(), "abab");
}

TEST(FieldKeys, SetSelectionAndReplaceSelActOnTheFocusedField) {
    MovieBuilder movie(6);
    doAction(movie, makeField("f", 5, 0, "input", "v") + setMember("f", "text", str("hello")) +
                        run(call("Selection", "setFocus", {var("f")})) +
                        run(call("Selection", "setSelection", {num(4), num(1)})) + kReportEachFrame + "stop\n");
    movie.showFrame();
    TracingPlayer player;
    loadMovie(player.rootMovie(), movie);
    player.frameStep();
    EXPECT_EQ(player.traced(), "1 4 1 hello");
    type(player, "X");
    player.frameStep();
    EXPECT_EQ(player.traced(), "2 2 2 hXo");
}

TEST(FieldKeys, ReadOnlyFieldsTakeNoEdits) {
    MovieBuilder movie(6);
    doAction(movie, makeField("d", 5, 0, "dynamic", "v") + setMember("d", "text", str("fixed")) +
                        makeField("n", 6, 30, "dynamic", "") + setMember("n", "selectable", "push false\n") +
                        method(var("d"), "onChanged", "", traceJoined({str("changed")})) +
                        show(call("Selection", "setFocus", {var("n")})) +
                        show(call("Selection", "setFocus", {var("d")})) + kReportEachFrame + "stop\n");
    movie.showFrame();
    TracingPlayer player;
    loadMovie(player.rootMovie(), movie);
    // A read-only field that cannot be selected takes no focus; a selectable one does.
    EXPECT_EQ(player.traced(), "false\ntrue");
    type(player, "xy");
    pressKey(player, kBackspace);
    pressKey(player, 'V', 22, {.control = true});
    pressKey(player, kEnd);
    pressKey(player, kLeft, 0, {.shift = true});
    player.frameStep();
    EXPECT_EQ(player.traced(), "4 5 4 fixed");
}

TEST(FieldKeys, TabMovesBetweenFieldsThatTakeTheFocus) {
    const std::string trackFocus = "\"other\"";
    MovieBuilder movie(6);
    std::string script = makeField("a", 5, 0, "input", "") + makeField("b", 6, 30, "dynamic", "") +
                         setMember("b", "selectable", "push false\n") + makeField("c", 7, 60, "input", "");
    for (const char* name : {"a", "c"}) {
        script += method(var(name), "onSetFocus", trackFocus, traceJoined({str(std::string("set ") + name)}));
        script += method(var(name), "onKillFocus", trackFocus, traceJoined({str(std::string("kill ") + name)}));
    }
    doAction(movie, script + "stop\n");
    movie.showFrame();
    TracingPlayer player;
    loadMovie(player.rootMovie(), movie);
    for (int i = 0; i < 3; ++i) pressKey(player, kTab);
    EXPECT_EQ(player.traced(), "set a\nkill a\nset c\nkill c\nset a");
    // The focused field takes the typing.
    type(player, "z");
    EXPECT_EQ(player.focus.focusedTextField, player.focus.focusedObject);
    ASSERT_NE(player.focus.focusedTextField, nullptr);
}

TEST(FieldKeys, AFieldRemovedWhileFocusedOrInItsOwnOnChanged) {
    MovieBuilder movie(6);
    doAction(movie, makeField("f", 5, 0, "input", "v") +
                        method(var("f"), "onChanged", "\"tf\"",
                               traceJoined({str("changed"), var("v")}) + run(call("tf", "removeTextField"))) +
                        run(call("Selection", "setFocus", {var("f")})) + "stop\n");
    movie.showFrame();
    TracingPlayer player;
    loadMovie(player.rootMovie(), movie);
    type(player, "ab");
    EXPECT_EQ(player.traced(), "changed a");
    EXPECT_EQ(player.focus.focusedTextField, nullptr);

    // g has the focus when a frame script removes it.
    TracingPlayer second;
    MovieBuilder other(6);
    doAction(other, makeField("g", 6, 30, "input", "w") + run(call("Selection", "setFocus", {var("g")})) +
                        method(var("_root"), "onEnterFrame", "",
                               run(call("g", "removeTextField")) + traceJoined({call("Selection", "getFocus")})) +
                        "stop\n");
    other.showFrame();
    loadMovie(second.rootMovie(), other);
    type(second, "x");
    second.frameStep();
    EXPECT_EQ(second.traced(), "null");
    type(second, "yz");
    pressKey(second, kBackspace);
    EXPECT_EQ(second.focus.focusedTextField, nullptr);
}

TEST(FieldKeys, OnScrollerHearsTheCaretScrollTheField) {
    // One line of the default font shows in 20 pixels.
    MovieBuilder movie(6);
    doAction(movie, makeField("f", 5, 0, "input", "") + setMember("f", "multiline", "push true\n") +
                        method(var("f"), "onScroller", "\"tf\"", traceJoined({str("scrolled"), var("tf.scroll")})) +
                        run(call("Selection", "setFocus", {var("f")})) + "stop\n");
    movie.showFrame();
    TracingPlayer player;
    loadMovie(player.rootMovie(), movie);
    pressKey(player, kReturn);
    pressKey(player, kReturn);
    EXPECT_EQ(player.traced(), "scrolled 2\nscrolled 3");
    pressKey(player, kBackspace);
    pressKey(player, kBackspace);
    EXPECT_EQ(player.traced(), "scrolled 2\nscrolled 1");
}

TEST(FieldKeys, MaximumCharactersOfZeroAndOfTheLargestCount) {
    for (const int32_t limit : {0, 65535, 2}) {
        MovieBuilder movie(6);
        doAction(movie, makeField("f", 5, 0, "input", "v") + setMember("f", "maxChars", num(limit)) +
                            run(call("Selection", "setFocus", {var("f")})) + kReportEachFrame + "stop\n");
        movie.showFrame();
        TracingPlayer player;
        loadMovie(player.rootMovie(), movie);
        type(player, "abc");
        player.frameStep();
        EXPECT_EQ(player.traced(), limit == 2 ? "2 2 2 ab" : "3 3 3 abc") << limit;
    }
}

// A version-5 movie keeps its strings in code-page bytes: a typed euro sign (0x80 in the
// default windows-1252) reaches the bound variable as that one byte, stays one character
// through the next updates, and more typing adds to it.
TEST(FieldKeys, AVersion5FieldWritesCodePageTextToItsVariable) {
    MovieBuilder movie(5);
    EditTextDef field;
    field.id = 1;
    field.variable = "v";
    movie.tag(kTagEditTextCode, editTextBody(field));
    place2(movie, {.depth = 1, .id = 1});
    movie.showFrame();
    // Frame 2 traces the variable's length and whether it is the one byte; the timeline
    // loops, so every second tick shows it.
    doAction(movie, show("push \"v\" getVariable stringLength\n") + show("push \"v\" getVariable push \"\x80\" equals2\n"));
    movie.showFrame();
    TracingPlayer player;
    loadMovie(player.rootMovie(), movie);
    pressKey(player, kTab);
    characterInput(player, 0x20AC);
    for (int i = 0; i < 4; ++i) player.frameStep();
    EXPECT_EQ(player.traced(), "1\ntrue\n1\ntrue");
    type(player, "a");
    player.frameStep();
    player.frameStep();
    EXPECT_EQ(player.traced(), "2\nfalse");
}

}  // namespace
}  // namespace vexa::test
