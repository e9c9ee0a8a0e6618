// Edit text fields on the stage: wrapped lines in embedded outlines drawn exactly, the
// background and border, password stars, the lines and glyphs that do not fit left out,
// device fonts, and fields that scroll or change redrawn through the dirty region.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "composition/stage_fixture.h"
#include "player/field_caret.h"
#include "player/focus.h"
#include "support/edit_text_writer.h"
#include "support/font_writer.h"
#include "text/edit_text.h"
#include "text/edit_text_record.h"

namespace vexa::test {
namespace {

constexpr uint32_t kGray = stagePixel(128, 128, 128);
constexpr uint32_t kRed = stagePixel(255, 0, 0);
constexpr uint32_t kWhite = stagePixel(255, 255, 255);
constexpr uint32_t kBlack = stagePixel(0, 0, 0);
constexpr uint16_t kFontId = 1;
constexpr uint16_t kFieldId = 20;

// 'A' fills its em square, '*' its left half, space is empty; ascent an em, no descent:
// at 200 twips a character is a 10-pixel square on a 10-pixel line.
std::vector<uint8_t> blockFont() {
    Font2 font;
    font.id = kFontId;
    font.wideCodes = true;
    font.ascent = 1024;
    font.descent = 0;
    font.glyphs = {{emptyGlyph(), ' ', 1024},
                   {rectangleGlyph(0, -1024, 512, 0), '*', 1024},
                   {rectangleGlyph(0, -1024, 1024, 0), 'A', 1024}};
    return font2Body(font);
}

EditTextDef redField(const std::string& text, const Rect& bounds, uint16_t flags) {
    EditTextDef def;
    def.id = kFieldId;
    def.bounds = bounds;
    def.flags = static_cast<uint16_t>(flags | kEditUseOutlines);
    def.fontId = kFontId;
    def.color = packRGBA(255, 0, 0);
    def.text = text;
    return def;
}

std::vector<uint8_t> fieldMovie(const EditTextDef& field, const Matrix& matrix = Matrix{}) {
    MovieBuilder movie(6);
    movie.frameSize(40, 20).backgroundColor(128, 128, 128);
    movie.tag(kTagFont2Code, blockFont());
    movie.tag(kTagEditTextCode, editTextBody(field));
    place2(movie, {.depth = 1, .id = kFieldId, .matrix = matrix});
    movie.showFrame();
    return movie.build();
}

struct Box {
    int32_t x0, y0, x1, y1;
    uint32_t color;
};
std::vector<uint32_t> image(const std::vector<Box>& boxes, uint32_t background = kGray) {
    std::vector<uint32_t> pixels(40 * 20, background);
    for (const Box& b : boxes) {
        for (int32_t y = b.y0; y < b.y1; ++y) {
            for (int32_t x = b.x0; x < b.x1; ++x) pixels[static_cast<size_t>(y * 40 + x)] = b.color;
        }
    }
    return pixels;
}

DisplayObject& fieldNode(Stage& stage) { return *stage.host.displayList.root.firstChild->firstChild; }

TEST(EditTextDrawing, WrappedLinesDrawExactlyAtEveryQuality) {
    // "AAA AA" in 40 pixels: the space that fits stays on line 1, "AA" goes to line 2.
    const Rect bounds{0, 800, 0, 400};
    for (int32_t level : {0, 1, 2}) {
        Stage stage(fieldMovie(redField("AAA AA", bounds, kEditMultiline | kEditWordWrap)), 0, 0, level);
        stage.tick();
        stage.draw();
        stage.saveIfAsked("edit-text-" + std::to_string(level));
        EXPECT_EQ(stage.pixels(), image({{0, 0, 30, 10, kRed}, {0, 10, 20, 20, kRed}})) << "quality " << level;
    }
}

TEST(EditTextDrawing, BackgroundBorderPasswordAndAlignment) {
    struct Case {
        const char* name;
        EditTextDef field;
        Matrix matrix;
        std::vector<Box> boxes;
    };
    EditTextDef bordered = redField("A", Rect{100, 700, 100, 300}, kEditBorder);
    EditTextDef password = redField("AA", Rect{0, 800, 0, 400}, kEditPassword);
    EditTextDef centered = redField("A", Rect{0, 800, 0, 400}, 0);
    centered.layout = true;
    centered.align = kAlignCenter;
    const Case cases[] = {
        // A white box inside a one-pixel black frame; the text area is the whole box, so
        // the text covers the frame at its corner.
        {"border and background", bordered, Matrix{},
         {{5, 5, 35, 15, kBlack}, {6, 6, 34, 14, kWhite}, {5, 5, 15, 15, kRed}}},
        {"moved", bordered, Matrix{0x10000, 0, 0, 0x10000, 100, 80},
         {{10, 9, 40, 19, kBlack}, {11, 10, 39, 18, kWhite}, {10, 9, 20, 19, kRed}}},
        {"password stars", password, Matrix{}, {{0, 0, 5, 10, kRed}, {10, 0, 15, 10, kRed}}},
        {"centered", centered, Matrix{}, {{15, 0, 25, 10, kRed}}},
    };
    for (const Case& c : cases) {
        Stage stage(fieldMovie(c.field, c.matrix));
        stage.tick();
        stage.draw();
        EXPECT_EQ(stage.pixels(), image(c.boxes)) << c.name;
    }
}

TEST(EditTextDrawing, OnlyWhatFitsTheTextAreaIsDrawn) {
    // Lines that do not fit below are left out; glyphs scrolled past either side are cut
    // at the text area's edge.
    Stage tall(fieldMovie(redField("A\nA\nA", Rect{0, 800, 0, 300}, kEditMultiline)));
    tall.tick();
    tall.draw();
    EXPECT_EQ(tall.pixels(), image({{0, 0, 10, 10, kRed}}));

    Stage scrolled(fieldMovie(redField("AA AA", Rect{0, 600, 0, 400}, 0)));
    scrolled.tick();
    EditText* field = editTextOf(fieldNode(scrolled));
    ASSERT_NE(field, nullptr);
    field->hscroll = 100;  // the first glyph starts left of the area, the third ends right of it
    scrolled.draw();
    EXPECT_EQ(scrolled.pixels(), image({{0, 0, 15, 10, kRed}, {25, 0, 30, 10, kRed}}));

    // Zero-sized and inverted bounds draw nothing.
    for (const Rect& bounds : {Rect{0, 0, 0, 0}, Rect{800, 0, 400, 0}}) {
        Stage empty(fieldMovie(redField("AA", bounds, kEditBorder | kEditWordWrap)));
        empty.tick();
        empty.draw();
        EXPECT_EQ(empty.pixels(), image({}));
    }
}

TEST(EditTextDrawing, ScrollingRedrawsTheFieldThroughTheDirtyRegion) {
    Stage stage(fieldMovie(redField("A\n A", Rect{0, 800, 0, 200}, kEditMultiline)));
    stage.tick();
    stage.draw();
    EXPECT_EQ(stage.pixels(), image({{0, 0, 10, 10, kRed}}));
    DisplayObject& node = fieldNode(stage);
    editTextOf(node)->scroll = 1;
    node.dirty = 1;
    stage.tick();
    const Rect redrawn = stage.draw();
    EXPECT_FALSE(redrawn.isEmpty());
    EXPECT_EQ(stage.pixels(), image({{10, 0, 20, 10, kRed}}));
}

TEST(EditTextDrawing, DeviceFontsAndMissingFontsDrawInsideTheField) {
    // Without outlines the field draws with a system family: ink appears inside the
    // field's box and nowhere else. A font id that is not defined takes the default
    // device font.
    for (bool missingFont : {false, true}) {
        EditTextDef def = redField("AWAW", Rect{100, 700, 0, 400}, 0);
        def.flags = 0;
        def.height = 240;
        if (missingFont) def.fontId = 9;
        Stage stage(fieldMovie(def));
        stage.tick();
        stage.draw();
        int32_t inked = 0;
        for (int32_t y = 0; y < 20; ++y) {
            for (int32_t x = 0; x < 40; ++x) {
                if (stage.at(x, y) == kGray) continue;
                EXPECT_TRUE(x >= 5 && x < 35) << x << "," << y;
                ++inked;
            }
        }
        EXPECT_GT(inked, 20) << missingFont;
    }
}

TEST(EditTextDrawing, SelectedTextIsWhiteOnABlackHighlight) {
    struct Case {
        int32_t anchor, caret;
        std::vector<Box> boxes;
    };
    const Case cases[] = {
        {0, 3, {{0, 0, 10, 10, kWhite}, {10, 0, 20, 10, kBlack}, {20, 0, 30, 10, kWhite}}},
        {2, 1, {{0, 0, 10, 10, kRed}, {10, 0, 20, 10, kBlack}, {20, 0, 30, 10, kRed}}},
        {3, 2, {{0, 0, 10, 10, kRed}, {20, 0, 30, 10, kWhite}}},
        {3, 3, {{0, 0, 10, 10, kRed}, {20, 0, 30, 10, kRed}}},
    };
    for (const Case& c : cases) {
        Stage stage(fieldMovie(redField("A A", Rect{0, 800, 0, 400}, 0)));
        stage.tick();
        EditText* field = editTextOf(fieldNode(stage));
        ASSERT_NE(field, nullptr);
        field->selectionAnchor = c.anchor;
        field->caret = c.caret;
        stage.draw();
        EXPECT_EQ(stage.pixels(), image(c.boxes)) << c.anchor << ".." << c.caret;
    }
}

TEST(EditTextDrawing, UnderlinedTextHasALineAtItsBaseline) {
    Stage stage(fieldMovie(redField("AA", Rect{0, 800, 0, 400}, 0)));
    stage.tick();
    editTextOf(fieldNode(stage))->format.underline = true;
    stage.draw();
    // No descent: the line lies right under the glyphs.
    EXPECT_EQ(stage.pixels(), image({{0, 0, 20, 11, kRed}}));
}

TEST(EditTextDrawing, TheCaretBlinksInTheFocusedFieldAndRedrawsOnlyItself) {
    Stage stage(fieldMovie(redField("AA", Rect{0, 800, 0, 400}, 0)));
    stage.tick();
    DisplayObject& node = fieldNode(stage);
    EditText* field = editTextOf(node);
    ASSERT_NE(field, nullptr);
    HeadlessHost& host = stage.host;
    setFocus(host, &node);
    field->caret = field->selectionAnchor = 2;
    const std::vector<uint32_t> text = image({{0, 0, 20, 10, kRed}});
    const std::vector<uint32_t> withCaret = image({{0, 0, 20, 10, kRed}, {20, 0, 21, 10, kRed}});
    struct Step {
        uint32_t clock;
        bool windowActive;
        const std::vector<uint32_t>& pixels;
    };
    const Step steps[] = {
        {host.clockMs, true, withCaret},        // shown as soon as it is placed
        {host.clockMs + 499, true, withCaret},
        {host.clockMs + 500, true, text},       // the second half of the period
        {host.clockMs + 1000, true, withCaret},
        {host.clockMs + 1000, false, text},     // not while the window is inactive
    };
    stage.draw();
    for (const Step& step : steps) {
        host.clockMs = step.clock;
        host.keys.hasFocus = step.windowActive;
        updateFieldCaret(host, *stage.view);
        const Rect redrawn = stage.draw();
        EXPECT_EQ(stage.pixels(), step.pixels) << step.clock << " " << step.windowActive;
        // Only the caret's neighbourhood is drawn again.
        if (!redrawn.isEmpty()) {
            EXPECT_GE(redrawn.xmin, 16) << step.clock;
            EXPECT_LE(redrawn.xmax, 25) << step.clock;
        }
    }
    // A field that is not selectable shows no caret.
    host.keys.hasFocus = true;
    host.clockMs += 1000;
    field->flags |= kEditNotSelectable;
    updateFieldCaret(host, *stage.view);
    stage.draw();
    EXPECT_EQ(stage.pixels(), text);
}

}  // namespace
}  // namespace vexa::test
