// Typing into an input field with `vexa run --events`: typed text, Backspace, the arrows
// with Shift, Home and End, Enter and Control with A, C and V, checked through the bound
// variable, the Selection indices and onChanged in the trace and by the pixels of the
// typed text; and bad input that must not crash the run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e_input/replay_run.h"
#include "keyboard/keyboard_fixture.h"
#include "support/edit_text_writer.h"
#include "support/font_writer.h"
#include "text/edit_text_record.h"

namespace vexa {
namespace {

using test::call;
using test::CommandResult;
using test::MovieBuilder;
using test::num;
using test::str;
using test::TempDir;
using test::traceJoined;
using test::var;

constexpr uint16_t kFontId = 1, kFieldId = 2;
constexpr uint32_t kRed = 0xFF0000, kWhite = 0xFFFFFF;

// A, B and C fill their em square: at 200 twips each is a 10-pixel square on a 10-pixel
// line.
std::vector<uint8_t> squareLetters() {
    test::Font2 font;
    font.id = kFontId;
    font.wideCodes = true;
    font.ascent = 1024;
    font.descent = 0;
    font.glyphs = {{test::emptyGlyph(), ' ', 1024},
                   {test::rectangleGlyph(0, -1024, 1024, 0), 'A', 1024},
                   {test::rectangleGlyph(0, -1024, 1024, 0), 'B', 1024},
                   {test::rectangleGlyph(0, -1024, 1024, 0), 'C', 1024}};
    return test::font2Body(font);
}

std::string escaped(const std::string& value) { return value + "push 1, \"escape\"\ncallFunction\n"; }

// A white stage of 200 by 100 pixels with a red multiline input field "f" over its top
// 200 by 40 pixels, bound to v and focused by the first frame; onChanged traces v
// (escaped) and the Selection indices.
MovieBuilder typingMovie(const std::string& firstFrame = "") {
    MovieBuilder movie(6);
    movie.frameSize(200, 100).backgroundColor(255, 255, 255);
    movie.tag(test::kTagFont2Code, squareLetters());
    test::EditTextDef field;
    field.id = kFieldId;
    field.bounds = Rect{0, 4000, 0, 800};
    field.flags = kEditUseOutlines | kEditMultiline;
    field.fontId = kFontId;
    field.color = packRGBA(255, 0, 0);
    field.variable = "v";
    movie.tag(test::kTagEditTextCode, test::editTextBody(field));
    test::place2(movie, {.depth = 1, .id = kFieldId, .name = "f"});
    const std::string indices = traceJoined({str("changed"), escaped(var("v")), call("Selection", "getBeginIndex"),
                                             call("Selection", "getEndIndex"), call("Selection", "getCaretIndex")});
    test::doAction(movie, firstFrame + test::method(var("f"), "onChanged", "", indices) +
                              test::run(call("Selection", "setFocus", {var("f")})));
    for (int k = 0; k < 12; ++k) movie.showFrame();
    return movie;
}

TEST(FieldTyping, KeysEditTheFocusedFieldAndItsVariable) {
    TempDir dir;
    const std::string events =
        "2 type AB\n"
        "3 keydown Left\n3 keyup Left\n"
        "4 keydown Shift\n4 keydown Home\n4 keyup Home\n4 keyup Shift\n"
        "5 type C\n"
        "6 keydown End\n6 keyup End\n6 keydown Backspace\n6 keyup Backspace\n"
        "7 keydown Enter\n7 keyup Enter\n7 type BA\n"
        "8 keydown Control\n8 keydown A\n8 keyup A\n8 keydown C\n8 keyup C\n8 keyup Control\n"
        "9 keydown Right\n9 keyup Right\n"
        "9 keydown Control\n9 keydown V\n9 keyup V\n9 keyup Control\n";
    CommandResult run = runWithEvents(dir, typingMovie(), events, {"--frames", "9", "--png-dir", dir.file("frames")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "changed A 1 1 1\n"
              "changed AB 2 2 2\n"
              "changed CB 1 1 1\n"
              "changed C 1 1 1\n"
              "changed C%0A 2 2 2\n"
              "changed C%0AB 3 3 3\n"
              "changed C%0ABA 4 4 4\n"
              "changed C%0ABAC%0ABA 8 8 8\n");
    // The typed letters appear: AB on frame 2, CB on frame 5, C over BA on frame 7.
    EXPECT_EQ(pixel(dir, 1, 5, 5), kWhite);
    EXPECT_EQ(pixel(dir, 2, 5, 5), kRed);
    EXPECT_EQ(pixel(dir, 2, 15, 5), kRed);
    EXPECT_EQ(pixel(dir, 2, 35, 5), kWhite);
    EXPECT_EQ(pixel(dir, 6, 15, 5), kWhite);
    EXPECT_EQ(pixel(dir, 7, 5, 15), kRed);
    EXPECT_EQ(pixel(dir, 7, 15, 15), kRed);
    EXPECT_EQ(pixel(dir, 7, 35, 15), kWhite);
}

// A version-5 movie on a Shift-JIS system: a typed ideograph arrives as its lead and
// trail bytes and the bound variable holds them as one double-byte character.
TEST(FieldTyping, AVersion5MovieTypesDoubleByteCharactersInItsCodePage) {
    TempDir dir;
    MovieBuilder movie(5);
    test::EditTextDef field;
    field.id = kFieldId;
    field.variable = "v";
    movie.tag(test::kTagEditTextCode, test::editTextBody(field));
    test::place2(movie, {.depth = 1, .id = kFieldId});
    movie.showFrame();
    test::doAction(movie, test::show(escaped(var("v"))) + test::show(var("v") + "mbStringLength\n"));
    movie.showFrame();
    setenv("VEXA_CODEPAGE", "SHIFT_JIS", 1);
    CommandResult run = runWithEvents(dir, movie, "2 keydown Tab\n2 keyup Tab\n3 type A\u3042\n", {"--frames", "4"});
    unsetenv("VEXA_CODEPAGE");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "\n0\nA%82%A0\n2\n");
}

TEST(FieldTyping, BadInputNeverCrashes) {
    struct Case {
        const char* name;
        std::string firstFrame;
        std::string events;
        std::string trace;
    };
    const std::string throwing = test::let("v", "push 0, \"Object\" newObject\n") +
                                 test::method(var("v"), "toString", "", "push \"bad\"\nthrow\n");
    const Case cases[] = {
        {"a read-only field", "push \"f\" getVariable push \"type\", \"dynamic\" setMember\n",
         "2 type AB\n2 keydown Backspace\n2 keydown Enter\n", ""},
        {"maxChars 0 is unlimited", "push \"f\" getVariable push \"maxChars\", 0 setMember\n", "2 type ABC\n",
         "changed A 1 1 1\nchanged AB 2 2 2\nchanged ABC 3 3 3\n"},
        {"maxChars 65535", "push \"f\" getVariable push \"maxChars\", 65535 setMember\n", "2 type AB\n",
         "changed A 1 1 1\nchanged AB 2 2 2\n"},
        // The value shows as its type when its toString throws; typing still goes on.
        {"a variable whose toString throws", throwing, "2 type A\n", "changed A%5Btype%20Object%5D 1 1 1\n"},
        {"the field removed while focused", "", "2 type A\n3 keydown Delete\n", "changed A 1 1 1\nnull\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::string events = c.events;
        MovieBuilder movie = typingMovie(c.firstFrame);
        if (std::string(c.name) == "the field removed while focused") {
            test::remove2(movie, 1);
            test::doAction(movie, traceJoined({call("Selection", "getFocus")}));
            events += "14 type B\n15 keydown Backspace\n";
        }
        test::doAction(movie, "stop\n");
        movie.showFrame();
        CommandResult run = runWithEvents(dir, movie, events, {"--frames", "16"});
        EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
        EXPECT_EQ(run.out, c.trace) << c.name;
    }
}

}  // namespace
}  // namespace vexa
