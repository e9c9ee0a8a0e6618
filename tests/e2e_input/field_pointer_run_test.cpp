// The pointer in edit text fields with `vexa run --events`: pressing and dragging
// select, a second press at the same point selects a word, shift extends, a field that
// is not selectable ignores presses, and the wheel scrolls the field under the pointer.
// The selection shows as white text on black.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/edit_text_writer.h"
#include "support/font_writer.h"
#include "support/png_picture.h"
#include "support/action_blocks.h"
#include "support/temp_dir.h"
#include "support/timeline_tags.h"
#include "text/edit_text_record.h"

namespace vexa {
namespace {

using test::CommandResult;
using test::MovieBuilder;
using test::TempDir;

const std::string kVexa = VEXA_BINARY;

constexpr uint32_t kRed = 0xFF0000, kWhite = 0xFFFFFF, kBlack = 0x000000, kGray = 0x808080;
constexpr uint16_t kFontId = 1;

// 'A' fills its em square and a space is empty: at 200 twips each character is a
// 10-pixel square. Field f ("AA AA AA") is on the row at y 0..10, the five lines of g
// (every other one indented by a space) at y 20..40 show two at a time, h (not selectable) is at y 45..55. g's
// onScroller traces its scroll and turns its wheel off.
MovieBuilder fieldsMovie() {
    MovieBuilder movie(6);
    movie.frameSize(100, 60).backgroundColor(128, 128, 128);
    test::Font2 font;
    font.id = kFontId;
    font.wideCodes = true;
    font.ascent = 1024;
    font.descent = 0;
    font.glyphs = {{test::emptyGlyph(), ' ', 1024}, {test::rectangleGlyph(0, -1024, 1024, 0), 'A', 1024}};
    movie.tag(test::kTagFont2Code, test::font2Body(font));
    struct Field {
        uint16_t id;
        Rect bounds;
        uint16_t flags;
        const char* text;
        const char* name;
    };
    const Field fields[] = {
        {20, Rect{0, 1600, 0, 200}, 0, "AA AA AA", "f"},
        {21, Rect{0, 1600, 400, 800}, kEditMultiline, "A\n A\nA\n A\nA", "g"},
        {22, Rect{0, 1600, 900, 1100}, kEditNotSelectable, "AA AA AA", "h"},
    };
    int depth = 1;
    for (const Field& f : fields) {
        test::EditTextDef def;
        def.id = f.id;
        def.bounds = f.bounds;
        def.flags = static_cast<uint16_t>(f.flags | kEditUseOutlines);
        def.fontId = kFontId;
        def.height = 200;
        def.color = packRGBA(255, 0, 0);
        def.text = f.text;
        movie.tag(test::kTagEditTextCode, test::editTextBody(def));
        test::place2(movie, {.depth = depth++, .id = f.id, .name = f.name});
    }
    test::doAction(movie, R"(
        push "g" getVariable push "onScroller"
        defineFunction "" () {
            push "scroller " push "g" getVariable push "scroll" getMember add2 trace
            push "g" getVariable push "mouseWheelEnabled", false setMember
        }
        setMember
        stop
    )");
    movie.showFrame();
    return movie;
}

CommandResult runWithEvents(TempDir& dir, const std::string& events, int frames) {
    const std::string path = dir.file("movie.vxb"), eventsPath = dir.file("events.txt");
    EXPECT_TRUE(test::writeFile(path, fieldsMovie().build()));
    EXPECT_TRUE(test::writeFile(eventsPath, std::vector<uint8_t>(events.begin(), events.end())));
    return test::runCommand({kVexa, "run", path, "--events", eventsPath, "--frames", std::to_string(frames),
                             "--png-dir", dir.file("frames")});
}

// The pixels of frame at the middle of each 10-pixel cell of a row, left to right.
std::vector<uint32_t> row(TempDir& dir, int frame, int y, int cells) {
    test::PngPicture picture;
    char name[32];
    std::snprintf(name, sizeof name, "frames/frame-%04d.png", frame);
    EXPECT_TRUE(picture.read(dir.file(name))) << name;
    std::vector<uint32_t> pixels;
    for (int cell = 0; cell < cells; ++cell) pixels.push_back(picture.at(cell * 10 + 5, y));
    return pixels;
}

TEST(FieldPointerReplay, PressesAndDragsSelectTextInSelectableFields) {
    TempDir dir;
    CommandResult run = runWithEvents(dir,
                                      "# drag over the first word and its space\n"
                                      "2 down 1 5\n2 move 25 5\n2 up 25 5\n"
                                      "# a double click on the second word's right half\n"
                                      "3 down 45 5\n3 up 45 5\n3 down 45 5\n3 up 45 5\n"
                                      "# shift extends to the end\n"
                                      "4 keydown Shift\n4 down 78 5\n4 up 78 5\n4 keyup Shift\n"
                                      "# a single press collapses the selection\n"
                                      "6 down 6 5\n6 up 6 5\n"
                                      "# the field that is not selectable ignores a drag\n"
                                      "7 down 1 50\n7 move 60 50\n7 up 60 50\n",
                                      7);
    ASSERT_EQ(run.status, 0) << run.err;
    const uint32_t R = kRed, W = kWhite, B = kBlack, G = kGray;
    EXPECT_EQ(row(dir, 1, 5, 8), (std::vector<uint32_t>{R, R, G, R, R, G, R, R}));
    EXPECT_EQ(row(dir, 2, 5, 8), (std::vector<uint32_t>{W, W, B, R, R, G, R, R}));
    EXPECT_EQ(row(dir, 3, 5, 8), (std::vector<uint32_t>{R, R, G, W, W, G, R, R}));
    EXPECT_EQ(row(dir, 4, 5, 8), (std::vector<uint32_t>{R, R, G, W, W, B, W, W}));
    EXPECT_EQ(row(dir, 6, 5, 8), (std::vector<uint32_t>{R, R, G, R, R, G, R, R}));
    EXPECT_EQ(row(dir, 7, 50, 8), (std::vector<uint32_t>{R, R, G, R, R, G, R, R}));
}

TEST(FieldPointerReplay, PressesFarApartInTimeAreNoDoubleClick) {
    TempDir dir;
    // Twelve frames a second: ten ticks are far beyond the double-click time.
    CommandResult run = runWithEvents(dir, "2 down 45 5\n2 up 45 5\n12 down 45 5\n12 up 45 5\n", 12);
    ASSERT_EQ(run.status, 0) << run.err;
    const uint32_t R = kRed, G = kGray;
    EXPECT_EQ(row(dir, 12, 5, 8), (std::vector<uint32_t>{R, R, G, R, R, G, R, R}));
}

TEST(FieldPointerReplay, TheWheelScrollsTheFieldUnderThePointer) {
    TempDir dir;
    CommandResult run = runWithEvents(dir,
                                      "2 wheel 10 5 -1\n"   // f has nothing to scroll
                                      "3 wheel 10 25 -1\n"  // g one line down
                                      "4 wheel 10 25 -2\n",  // its handler turned the wheel off
                                      4);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "scroller 2\n");
    // The second and third lines show.
    const uint32_t R = kRed, G = kGray;
    EXPECT_EQ(row(dir, 2, 25, 2), (std::vector<uint32_t>{R, G}));
    EXPECT_EQ(row(dir, 4, 25, 2), (std::vector<uint32_t>{G, R}));
    EXPECT_EQ(row(dir, 4, 35, 2), (std::vector<uint32_t>{R, G}));
}

}  // namespace
}  // namespace vexa
