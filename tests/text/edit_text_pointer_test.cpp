// The pointer in a field's text: the character index nearest a point, the caret's
// rectangle, and the word a double click selects.
#include <gtest/gtest.h>

#include <string>

#include "text/edit_text_layout.h"
#include "text/edit_text_pointer.h"
#include "text/square_field.h"

namespace vexa::test {
namespace {

TEST(EditTextPointer, PointsGiveTheNearestCharacterBoundary) {
    struct Case {
        const char* text;
        int32_t chars;  // field width in characters (200 twips each)
        uint16_t flags;
        int32_t scroll;
        Point point;
        int32_t index;
    };
    const uint16_t wrap = kEditMultiline | kEditWordWrap;
    const Case cases[] = {
        {"ab cd", 10, 0, 0, {0, 100}, 0},
        {"ab cd", 10, 0, 0, {99, 100}, 0},      // left of the middle of 'a'
        {"ab cd", 10, 0, 0, {100, 100}, 1},     // its middle
        {"ab cd", 10, 0, 0, {450, 100}, 2},     // left half of the space
        {"ab cd", 10, 0, 0, {-300, 100}, 0},    // left of the text
        {"ab cd", 10, 0, 0, {5000, 100}, 5},    // right of the text
        {"ab cd", 10, 0, 0, {250, -500}, 1},    // above: the first line
        {"ab\ncd", 10, kEditMultiline, 0, {1000, 100}, 2},  // before the line end
        {"ab\ncd", 10, kEditMultiline, 0, {0, 300}, 3},
        {"ab\ncd", 10, kEditMultiline, 0, {1000, 300}, 5},
        {"ab\ncd", 10, kEditMultiline, 0, {1000, 9000}, 5},  // below: the last line
        {"ab cd", 3, wrap, 0, {1000, 100}, 2},  // before the space that ends a wrapped line
        {"ab cd", 3, wrap, 0, {250, 300}, 4},
        {"ab\ncd", 10, kEditMultiline, 1, {250, 100}, 4},  // scrolled: line 2 at the top
    };
    for (const Case& c : cases) {
        EditTextDef def = squareField(c.text, c.chars, c.flags);
        LoadedField loaded(def);
        EditText& field = loaded.field;
        layoutEditText(field);
        field.scroll = c.scroll;
        EXPECT_EQ(indexAtPoint(field, c.point), c.index)
            << c.text << " at " << c.point.x << "," << c.point.y << " scroll " << c.scroll;
    }
}

TEST(EditTextPointer, CaretRectangleIsAPixelWideOnItsLineInsideTheArea) {
    LoadedField loaded(squareField("ab\ncd", 3, kEditMultiline));
    EditText& field = loaded.field;
    FieldFont font;
    ASSERT_TRUE(selectFieldFont(font, field));
    EXPECT_EQ(caretRectangle(field, font, 1), (Rect{200, 220, 0, 200}));
    EXPECT_EQ(caretRectangle(field, font, 3), (Rect{0, 20, 200, 400}));
    // Past the right edge it stays inside the text area.
    field.hscroll = -400;
    EXPECT_EQ(caretRectangle(field, font, 2), (Rect{580, 600, 0, 200}));
}

TEST(EditTextPointer, DoubleClickWordsInEveryVersion) {
    struct Case {
        int32_t index;
        int32_t begin, end;
    };
    // o n e _ _ t w o - t  h  r  e  e  \n f  o  u  r
    // 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18
    const Case cases[] = {
        {1, 0, 3},    // the word without its space
        {0, 0, 3},
        {3, 0, 3},    // right after a word: that word
        {4, 4, 5},    // between two spaces: the second space alone
        {6, 5, 8},    // up to the hyphen, left out
        {9, 9, 14},   // after the hyphen, up to the line end
        {14, 9, 14},  // before the line end: the word before it
        {19, 15, 19}, // after the text: the last word
    };
    for (int version : {5, 6}) {
        LoadedField loaded(squareField("one  two-three\nfour", 20, kEditMultiline), version);
        for (const Case& c : cases) {
            int32_t begin = -1;
            int32_t end = -1;
            wordAround(loaded.field, c.index, begin, end);
            EXPECT_EQ(begin, c.begin) << "version " << version << " index " << c.index;
            EXPECT_EQ(end, c.end) << "version " << version << " index " << c.index;
        }
    }
    // An empty field selects nothing.
    LoadedField empty(squareField("", 5));
    int32_t begin = -1;
    int32_t end = -1;
    wordAround(empty.field, 0, begin, end);
    EXPECT_EQ(begin, 0);
    EXPECT_EQ(end, 0);
}

}  // namespace
}  // namespace vexa::test
