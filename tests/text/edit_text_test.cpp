// Edit text fields: the field record with every optional part and cut short, the line
// break rules, and layout with word wrap, line ends, alignment, margins, indent,
// leading, auto size, password masking, maximum characters and the scroll limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "movie/tag_dispatch.h"
#include "movie_model/model_fixture.h"
#include "text/edit_text.h"
#include "text/edit_text_layout.h"
#include "text/edit_text_record.h"
#include "text/line_breaks.h"
#include "text/square_field.h"

namespace vexa::test {
namespace {

TEST(EditTextRecord, EveryPartIsReadInOrder) {
    EditTextDef def;
    def.id = kFieldId;
    def.bounds = Rect{-40, 2000, 20, 400};
    def.flags = kEditPassword | kEditMultiline | kEditBorder | kEditAutoSize;
    def.fontId = 7;
    def.height = 360;
    def.color = packRGBA(1, 2, 3, 4);
    def.maxLength = 12;
    def.layout = true;
    def.align = kAlignCenter;
    def.leftMargin = 20;
    def.rightMargin = 40;
    def.indent = 60;
    def.leading = -80;
    def.variable = "_root.score";
    def.text = "hello";
    LoadedField loaded(def);
    const CharacterDef* character = findCharacter(loaded.player.rootMovie(), kFieldId);
    ASSERT_NE(character, nullptr);
    EditTextRecord record;
    ASSERT_TRUE(readEditTextRecord(*character, record));
    EXPECT_EQ(record.bounds, def.bounds);
    // The border asks for the background too.
    EXPECT_EQ(record.flags, def.flags | kEditHasFont | kEditHasTextColor | kEditHasMaxLength | kEditHasLayout |
                                kEditHasText | kEditDrawBackground);
    EXPECT_EQ(record.fontId, 7);
    EXPECT_EQ(record.height, 360);
    EXPECT_EQ(record.color, packRGBA(1, 2, 3, 4));
    EXPECT_EQ(record.maxLength, 12);
    EXPECT_EQ(record.align, kAlignCenter);
    EXPECT_EQ(record.leftMargin, 20);
    EXPECT_EQ(record.rightMargin, 40);
    EXPECT_EQ(record.indent, 60);
    EXPECT_EQ(record.leading, -80);
    EXPECT_EQ(record.variable, "_root.score");
    EXPECT_EQ(record.initialText, "hello");
}

TEST(EditTextRecord, RecordsCutShortStayInsideTheTag) {
    EditTextDef def = squareField("some text", 10);
    def.variable = "v";
    std::vector<uint8_t> body = editTextBody(def);
    // Every length from the id on: the reads never leave the tag (the address sanitizer
    // build checks), and what is present is read.
    for (size_t length = 2; length <= body.size(); ++length) {
        MovieBuilder movie(6);
        movie.tag(kTagEditTextCode, std::vector<uint8_t>(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(length)));
        movie.showFrame();
        ModelPlayer player;
        load(player.rootMovie(), movie.build());
        const CharacterDef* character = findCharacter(player.rootMovie(), kFieldId);
        if (!character) continue;
        EditText field;
        initEditText(field, *character);
        layoutEditText(field);
        EXPECT_FALSE(field.lines.empty());
        if (length == body.size()) EXPECT_EQ(textFromUnits(field.units, 6), "some text");
        else EXPECT_LE(field.units.size(), 9u);
    }
}

TEST(LineBreaks, TheRulesOfEachVersion) {
    struct Case {
        uint16_t previous, next;
        int version;
        bool allowed;
    };
    const Case cases[] = {
        {'a', ' ', 6, true},      {' ', 'a', 6, true},      {'a', 'b', 6, false},   {'a', '-', 6, true},
        {'$', '5', 6, false},     {'5', '%', 6, false},     {0x4E00, 0x4E01, 6, true},
        {0xFF08, 0x4E00, 6, false},                         // an opening bracket never ends a line
        {0x4E00, 0x3002, 6, false},                         // a full stop never starts one
        {0xFFE5, '5', 6, false},  {'5', 0x2030, 6, false},  {0x4E00, '5', 6, true},
        {' ', 'a', 5, true},      {'a', ' ', 5, false},     {'-', 'a', 5, true},    {0x4E00, 0x4E01, 5, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(breakAllowed(c.previous, c.next, c.version), c.allowed)
            << std::hex << c.previous << " " << c.next << " v" << std::dec << c.version;
    }
}

TEST(EditTextLayout, WordWrapBreaksAtAllowedPlaces) {
    struct Case {
        const char* name;
        std::string text;
        int32_t chars;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        // The space stays with the first word.
        {"two words one narrower", "ab cd", 4, {"ab ", "cd"}},
        {"a word longer than the line", "abcdefg", 3, {"abc", "def", "g"}},
        {"line ends break", "ab\ncd\r", 10, {"ab|", "cd|", ""}},
        {"several words", "one two three four", 9, {"one two ", "three ", "four"}},
        {"dollar and digit stay", "ab $5", 4, {"ab ", "$5"}},
        {"a field narrower than a character", "abc", 0, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        LoadedField loaded(squareField(c.text, c.chars, kEditWordWrap | kEditMultiline));
        EXPECT_EQ(lineTexts(loaded.field), c.lines) << c.name;
    }
    // Without word wrap only line ends break.
    LoadedField unwrapped(squareField("ab cd\nef", 2));
    EXPECT_EQ(lineTexts(unwrapped.field), (std::vector<std::string>{"ab cd|", "ef"}));
}

TEST(EditTextLayout, AlignmentMarginsIndentAndLeadingPlaceTheLines) {
    struct Case {
        const char* name;
        uint8_t align;
        uint16_t left, right, indent;
        int16_t leading;
        std::vector<int32_t> xs;  // of the two lines
        int32_t secondTop;
    };
    // Two lines "ab" and "c" in a box 10 characters (2000 twips) wide.
    const Case cases[] = {
        {"left", kAlignLeft, 0, 0, 0, 0, {0, 0}, 200},
        {"left margin and indent", kAlignLeft, 100, 0, 40, 0, {140, 140}, 200},
        {"right: free space less one", kAlignRight, 0, 0, 0, 0, {1599, 1799}, 200},
        {"right with margins", kAlignRight, 100, 300, 0, 0, {1299, 1499}, 200},
        {"center, rounded down", kAlignCenter, 0, 1, 0, 0, {799, 899}, 200},
        {"justify stays left", kAlignJustify, 0, 0, 0, 0, {0, 0}, 200},
        {"leading", kAlignLeft, 0, 0, 0, 60, {0, 0}, 260},
        {"negative leading", kAlignLeft, 0, 0, 0, -50, {0, 0}, 150},
    };
    for (const Case& c : cases) {
        EditTextDef def = squareField("ab\nc", 10, kEditMultiline);
        def.layout = true;
        def.align = c.align;
        def.leftMargin = c.left;
        def.rightMargin = c.right;
        def.indent = c.indent;
        def.leading = c.leading;
        LoadedField loaded(def);
        layoutEditText(loaded.field);
        ASSERT_EQ(loaded.field.lines.size(), 2u) << c.name;
        EXPECT_EQ(loaded.field.lines[0].x, c.xs[0]) << c.name;
        EXPECT_EQ(loaded.field.lines[1].x, c.xs[1]) << c.name;
        EXPECT_EQ(loaded.field.lines[1].top, c.secondTop) << c.name;
    }
    // The indent is for the first line of a paragraph only, not for wrapped lines.
    EditTextDef wrapped = squareField("ab cd", 4, kEditMultiline | kEditWordWrap);
    wrapped.layout = true;
    wrapped.indent = 40;
    LoadedField loaded(wrapped);
    EXPECT_EQ(lineTexts(loaded.field), (std::vector<std::string>{"ab ", "cd"}));
    EXPECT_EQ(loaded.field.lines[0].x, 40);
    EXPECT_EQ(loaded.field.lines[1].x, 0);
}

TEST(EditTextLayout, AutoSizeFitsTheBoundsToTheText) {
    struct Case {
        int32_t mode;
        uint16_t flags;
        Rect bounds;
    };
    // "abc\nd" is 600 twips wide and two lines (400 twips) high; the box is 0..2000 x 0..1000.
    const Case cases[] = {
        {kAutoSizeLeft, 0, Rect{0, 600, 0, 400}},
        {kAutoSizeCenter, 0, Rect{700, 1300, 0, 400}},
        {kAutoSizeRight, 0, Rect{1400, 2000, 0, 400}},
        {kAutoSizeLeft, kEditWordWrap, Rect{0, 2000, 0, 400}},  // wrapped: only the height
    };
    for (const Case& c : cases) {
        LoadedField loaded(squareField("abc\nd", 10, c.flags | kEditMultiline));
        loaded.field.autoSize = c.mode;
        layoutEditText(loaded.field);
        EXPECT_EQ(loaded.field.bounds, c.bounds) << c.mode;
        EXPECT_EQ(loaded.field.textArea, c.bounds) << c.mode;
    }
    // The record's flag asks for mode 1.
    LoadedField flagged(squareField("ab", 10, kEditAutoSize));
    EXPECT_EQ(flagged.field.autoSize, kAutoSizeLeft);
}

TEST(EditTextLayout, ScrollLimitsCountTheLinesThatFitAtTheEnd) {
    // Ten lines of 200 twips in a box 1000 twips high: five fit, so lines 5..9 end it.
    std::string text;
    for (int i = 0; i < 10; ++i) text += std::string(1, static_cast<char>('a' + i)) + (i < 9 ? "\n" : "");
    LoadedField loaded(squareField(text, 10, kEditMultiline));
    layoutEditText(loaded.field);
    EXPECT_EQ(maxScroll(loaded.field), 5);
    loaded.field.scroll = 2;
    EXPECT_EQ(bottomLine(loaded.field), 6);
    // A scroll past the end is clamped by the next layout.
    loaded.field.scroll = 100;
    loaded.field.layoutValid = false;
    layoutEditText(loaded.field);
    EXPECT_EQ(loaded.field.scroll, 5);
    // A final empty line counts in input fields only.
    LoadedField input(squareField(text + "\n", 10, kEditMultiline));
    layoutEditText(input.field);
    EXPECT_EQ(maxScroll(input.field), 6);
    LoadedField readOnly(squareField(text + "\n", 10, kEditMultiline | kEditReadOnly));
    layoutEditText(readOnly.field);
    EXPECT_EQ(maxScroll(readOnly.field), 5);
}

TEST(EditTextModel, MaximumCharactersLimitTypedText) {
    struct Case {
        int32_t maxChars;
        std::string typed;
        std::string result;
    };
    const Case cases[] = {{0, "xyz", "abxyzc"}, {5, "xyz", "abxyc"}, {3, "xyz", "abc"}, {65535, "xyz", "abxyzc"}};
    for (const Case& c : cases) {
        LoadedField loaded(squareField("abc", 10));
        loaded.field.maxChars = c.maxChars;
        replaceRange(loaded.field, 2, 2, unitsFromText(c.typed, 6), true);
        EXPECT_EQ(textFromUnits(loaded.field.units, 6), c.result) << c.maxChars;
    }
    // Text set by the movie is not limited; the selection is clamped into it.
    LoadedField loaded(squareField("abc", 10));
    loaded.field.maxChars = 2;
    loaded.field.caret = loaded.field.selectionAnchor = 3;
    setText(loaded.field, unitsFromText("a", 6));
    EXPECT_EQ(loaded.field.caret, 1);
    replaceRange(loaded.field, 0, 1, unitsFromText("wxyz", 6), false);
    EXPECT_EQ(textFromUnits(loaded.field.units, 6), "wxyz");
}

TEST(EditTextLayout, PasswordFieldsMeasureStarsAndHugeTextsLayOut) {
    // Every unit is measured as a star: a space is as wide as a letter here, so the
    // password never breaks at its spaces.
    LoadedField password(squareField("ab cd", 10, kEditPassword));
    layoutEditText(password.field);
    EXPECT_EQ(password.field.lines[0].width, 1000);
    // A million units with no break in a narrow wrapped field, and without wrap.
    for (uint16_t flags : {uint16_t(kEditWordWrap | kEditMultiline), uint16_t(0)}) {
        LoadedField huge(squareField("a", 5, flags));
        setText(huge.field, std::vector<uint16_t>(1000000, 'a'));
        layoutEditText(huge.field);
        EXPECT_EQ(huge.field.lines.size(), flags ? 200000u : 1u);
    }
}

}  // namespace
}  // namespace vexa::test
