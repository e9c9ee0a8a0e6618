// Text fields from scripts: createTextField, the TextField properties read and written,
// the methods that need no text formats, and the clip properties of fields.
#include <algorithm>
#include <string>
#include <vector>

#include "player/player_fixture.h"

namespace vexa::test {
namespace {

// A movie whose frame 1 makes the field "f" at depth 1, (10, 20), 100 x 30 pixels, then
// runs the script.
MovieBuilder fieldMovie(int version, const std::string& script) {
    MovieBuilder movie(version);
    // The field is made before the script runs, so every case can refer to "f". The arguments are
    // name, depth, x, y, width and height, and run drops the call's result so it adds nothing to
    // the trace.
    doAction(movie, run(call("_root", "createTextField", {str("f"), num(1), num(10), num(20), num(100), num(30)})) +
                        script);
    movie.showFrame();
    return movie;
}

// One table row: name labels a failing row through SCOPED_TRACE, script follows the field's
// creation, and expected is the whole first-frame trace with each shown value on its own line.
struct Case {
    const char* name;
    std::string script;
    const char* expected;
};

// Shows each variable in the order given, so the expected lines must list the values in that same
// order.
std::string showAll(std::initializer_list<const char*> names) {
    std::string text;
    for (const char* name : names) text += show(var(name));
    return text;
}

TEST(TextField, CreatedFieldsStartDynamicAndEmpty) {
    // The first line is createTextField's return value for the second field "g", "_level0.g". The
    // second is typeOf f.
    const std::string script =
        show(call("_root", "createTextField", {str("g"), num(2), num(0), num(0), num(10), num(10)})) +
        show(var("f") + "typeOf\n") + showAll({"f.text", "f.type", "f.autoSize", "f.border", "f.background", "f.borderColor", "f.backgroundColor",
                 "f.textColor", "f.multiline", "f.wordWrap", "f.password", "f.selectable", "f.html", "f.embedFonts",
                 "f.maxChars", "f.variable", "f.restrict", "f.length", "f.scroll", "f.maxscroll", "f.bottomScroll",
                 "f.hscroll", "f.maxhscroll", "f.condenseWhite", "f.mouseWheelEnabled", "f.tabIndex", "f._x", "f._y",
                 "f._width", "f._height"}) +
        show(call("f", "getDepth")) + show(var("f") + str("TextField") + "getVariable instanceOf\n");
    // Reading the expected text against the names: text is empty, backgroundColor starts white
    // (16777215 = 0xFFFFFF) and the others start 0, selectable and mouseWheelEnabled start true,
    // maxChars, variable and restrict start null, and tabIndex is undefined. The bounds are the
    // ones fieldMovie passed, 10, 20, 100 and 30. The depth is 1, and the instanceOf against the
    // TextField constructor fetched by name is true.
    EXPECT_EQ(firstFrameTrace(fieldMovie(7, script)),
              "_level0.g\nobject\n\ndynamic\nnone\nfalse\nfalse\n0\n16777215\n0\nfalse\nfalse\nfalse\ntrue\n"
              "false\nfalse\nnull\nnull\nnull\n0\n1\n1\n1\n0\n0\nfalse\ntrue\nundefined\n10\n20\n100\n30\n1\ntrue");
}

TEST(TextField, PropertiesReadBackWhatWasWritten) {
    // In these rows an unknown type name leaves "input" in place. autoSize true reads back as
    // "left", and an unknown name gives "none". 0xFF0000 reads back in decimal as 16711680. Writes
    // to length, maxscroll and textWidth leave 0, 1 and 0.
    const Case cases[] = {
        {"text and its length", let("f.text", str("abc")) + showAll({"f.text", "f.htmlText", "f.length"}),
         "abc\nabc\n3"},
        {"htmlText sets the text", let("f.htmlText", str("plain")) + show(var("f.text")), "plain"},
        {"type takes only its two names",
         let("f.type", str("input")) + show(var("f.type")) + let("f.type", str("other")) + show(var("f.type")),
         "input\ninput"},
        {"autoSize by name and by boolean",
         let("f.autoSize", str("center")) + show(var("f.autoSize")) + let("f.autoSize", "push true\n") +
             show(var("f.autoSize")) + let("f.autoSize", str("other")) + show(var("f.autoSize")),
         "center\nleft\nnone"},
        {"colors without alpha",
         let("f.borderColor", num(0xFF0000)) + let("f.backgroundColor", num(0x00FF00)) +
             let("f.textColor", num(0x123456)) + showAll({"f.borderColor", "f.backgroundColor", "f.textColor"}),
         "16711680\n65280\n1193046"},
        {"switches",
         let("f.border", "push true\n") + let("f.background", "push 1\n") + let("f.multiline", "push true\n") +
             let("f.wordWrap", "push true\n") + let("f.password", "push true\n") + let("f.selectable", "push false\n") +
             let("f.html", "push true\n") + let("f.condenseWhite", "push true\n") +
             let("f.mouseWheelEnabled", "push false\n") +
             showAll({"f.border", "f.background", "f.multiline", "f.wordWrap", "f.password", "f.selectable", "f.html",
                      "f.condenseWhite", "f.mouseWheelEnabled"}),
         "true\ntrue\ntrue\ntrue\ntrue\nfalse\ntrue\ntrue\nfalse"},
        {"maxChars, variable, restrict and tabIndex, and null clears them",
         let("f.maxChars", num(5)) + let("f.variable", str("v")) + let("f.restrict", str("a-z")) +
             let("f.tabIndex", num(3)) + showAll({"f.maxChars", "f.variable", "f.restrict", "f.tabIndex"}) +
             let("f.maxChars", "push null\n") + let("f.variable", "push null\n") + let("f.restrict", "push null\n") +
             showAll({"f.maxChars", "f.variable", "f.restrict"}),
         "5\nv\na-z\n3\nnull\nnull\nnull"},
        {"read-only properties keep their values",
         let("f.length", num(9)) + let("f.maxscroll", num(9)) + let("f.textWidth", num(9)) +
             showAll({"f.length", "f.maxscroll", "f.textWidth"}),
         "0\n1\n0"},
    };
    // Each case builds its own movie, so no case sees a field changed by another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(firstFrameTrace(fieldMovie(7, c.script)), c.expected);
    }
}

TEST(TextField, MethodsReplaceTextAndRemoveTheField) {
    // replaceText(1, 3, "XYZ") on "abcd" replaces the units at indexes 1 and 2, "bc", giving
    // "aXYZd". The last row makes "g" at depth 1, the depth fieldMovie gave "f", so "f" then reads
    // undefined.
    const Case cases[] = {
        {"replaceText puts units in place of a range",
         let("f.text", str("abcd")) + run(call("f", "replaceText", {num(1), num(3), str("XYZ")})) +
             show(var("f.text")),
         "aXYZd"},
        {"replaceText with a range backwards changes nothing",
         let("f.text", str("abcd")) + run(call("f", "replaceText", {num(3), num(1), str("X")})) + show(var("f.text")),
         "abcd"},
        {"replaceSel inserts at the caret, which a new text leaves at the start",
         let("f.text", str("abc")) + run(call("f", "replaceSel", {str("Z")})) + show(var("f.text")), "Zabc"},
        {"maximum characters bind typing, not scripts",
         let("f.maxChars", num(2)) + let("f.text", str("abcd")) + run(call("f", "replaceSel", {str("Z")})) +
             show(var("f.text")),
         "Zabcd"},
        {"text formats answer undefined for now",
         show(call("f", "getTextFormat") + "typeOf\n") + show(call("f", "getNewTextFormat") + "typeOf\n"),
         "undefined\nundefined"},
        {"removeTextField", run(call("f", "removeTextField")) + show(var("f")), "undefined"},
        {"a field replaces what is at its depth",
         run(call("_root", "createTextField", {str("g"), num(1), num(0), num(0), num(5), num(5)})) + show(var("f")) +
             show(var("g")),
         "undefined\n_level0.g"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(firstFrameTrace(fieldMovie(7, c.script)), c.expected);
    }
    // replaceText belongs to version 7.
    EXPECT_EQ(firstFrameTrace(fieldMovie(6, show(var("f.replaceText") + "typeOf\n"))), "undefined");
}

// Each line ends with a backslash and r in the C++ text, an escape inside the script's string.
// That gives 20 lines and a trailing break, so bottomScroll reads 20, not 21.
TEST(TextField, SizeScrollAndAutoSize) {
    std::string lines;
    for (int i = 1; i <= 20; ++i) lines += "line " + std::to_string(i) + "\\r";
    // A scroll of 1000 is held at maxscroll and -3 at 1. With _height 2000 all lines fit, so
    // maxscroll falls back to 1.
    const Case cases[] = {
        {"_width and _height change the bounds, not the scale",
         let("f._width", num(50)) + let("f._height", num(12)) + let("f._x", num(3)) +
             showAll({"f._width", "f._height", "f._xscale", "f._yscale", "f._x"}),
         "50\n12\n100\n100\n3"},
        {"a negative size changes nothing", let("f._width", num(-5)) + show(var("f._width")), "100"},
        {"auto size fits the bounds to the text",
         let("f.text", str("hello")) + let("f.autoSize", str("left")) +
             show(var("f._width") + var("f.textWidth") + "equals2\n") +
             show(var("f._height") + var("f.textHeight") + "equals2\n") + show(var("f.textWidth") + "push 0 greater\n"),
         "true\ntrue\ntrue"},
        {"many lines scroll",
         let("f.multiline", "push true\n") + let("f.text", str(lines)) + show(var("f.maxscroll") + "push 1 greater\n") +
             let("f.scroll", num(1000)) + show(var("f.scroll") + var("f.maxscroll") + "equals2\n") +
             // A dynamic field's last empty line is not scrolled to.
             show(var("f.bottomScroll")) + let("f.scroll", num(-3)) + show(var("f.scroll")) +
             let("f._height", num(2000)) + show(var("f.maxscroll")),
         "true\ntrue\n20\n1\n1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(firstFrameTrace(fieldMovie(7, c.script)), c.expected);
    }
}

// The list holds every installed family once, sorted, with no vertical "@" names; the
// setup installs the Liberation families.
TEST(TextField, GetFontListNamesTheInstalledFamilies) {
    // The script calls join("|") on the array getFontList returns, so the trace is one line of
    // names separated by "|".
    const std::string list = firstFrameTrace(fieldMovie(7, show(str("|") + "push 1\n" + call("TextField", "getFontList") + "push \"join\" callMethod\n")));
    std::vector<std::string> names;
    // The test is start <= size, so a trailing "|" or an empty trace still yields one empty name,
    // and the empty-name check below then fails. For "A|B" it pushes "A", moves start to 2, finds
    // no "|", takes end = 3, pushes "B", and stops at start 4.
    for (size_t start = 0; start <= list.size();) {
        size_t end = std::min(list.find('|', start), list.size());
        names.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    EXPECT_NE(std::find(names.begin(), names.end(), "Liberation Sans"), names.end()) << list;
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    // adjacent_find catches duplicates only because the list was checked as sorted just above.
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
    for (const std::string& name : names) EXPECT_FALSE(name.empty() || name[0] == '@') << name;
    // getFontList is read as a property of the TextField constructor, not of a field.
    EXPECT_EQ(firstFrameTrace(fieldMovie(7, show(var("TextField.getFontList") + "typeOf\n"))), "function");
}

TEST(TextField, BadArgumentsMakeNoField) {
    // Five arguments give undefined and no "g". A NaN x ("x") reads 0, and a negative width or a
    // NaN height ("y") reads 0. A maxChars of 1e12 is held at 2147483647, the largest 32-bit
    // signed integer.
    const Case cases[] = {
        {"too few arguments",
         show(call("_root", "createTextField", {str("g"), num(2), num(0), num(0), num(10)})) + show(var("g")),
         "undefined\nundefined"},
        {"a reserved depth", show(call("_root", "createTextField", {str("g"), num(2130690046), num(0), num(0), num(10), num(10)})),
         "undefined"},
        {"negative and NaN sizes make an empty field",
         run(call("_root", "createTextField", {str("g"), num(2), str("x"), num(0), num(-10), str("y")})) +
             showAll({"g._x", "g._width", "g._height"}),
         "0\n0\n0"},
        {"a huge maxChars", let("f.maxChars", num(1e12)) + show(var("f.maxChars")), "2147483647"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(firstFrameTrace(fieldMovie(7, c.script)), c.expected);
    }
}

}  // namespace
}  // namespace vexa::test
