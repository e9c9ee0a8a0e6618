// Keyboard editing of edit text fields: every key command with shift and control, typed
// characters with restrict, maximum characters and overwrite mode, the clipboard, and
// the caret kept in view by scroll and hscroll.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory_clipboard.h"
#include "text/edit_text.h"
#include "text/edit_text_editing.h"
#include "text/edit_text_layout.h"
#include "text/edit_text_record.h"
#include "text/square_field.h"

namespace vexa::test {
namespace {

// Shows each line break unit (10) as '|' so expected texts stay on one line; other units are
// narrowed to char, so only ASCII reads back as written.
std::string textOf(const EditText& field) {
    std::string text;
    for (uint16_t unit : field.units) text += unit == 10 ? '|' : static_cast<char>(unit);
    return text;
}

// A field of the square font (200 twips a character and a line), chars wide and five
// lines high, with the selection set.
struct EditField {
    // Declared before field so it is built first; field refers into it.
    LoadedField loaded;
    EditText& field;
    EditField(const std::string& text, int32_t chars, uint16_t flags, int32_t anchor, int32_t caret, int version = 6)
        : loaded(squareField(text, chars, flags), version), field(loaded.field) {
        // The selection is set before the first layout.
        setSelection(field, anchor, caret);
        layoutEditText(field);
    }
};

constexpr uint16_t kMulti = kEditMultiline;

// One editing scenario: the text with '|' for line breaks, flags and starting selection, the keys,
// and the text and selection expected after them.
struct KeyCase {
    const char* name;
    std::string text;
    uint16_t flags;
    int32_t anchor, caret;
    std::vector<int32_t> codes;  // pressed in order
    // These modifiers hold for every key in codes.
    bool shift, control;
    std::string expectText;
    int32_t expectAnchor, expectCaret;
};

TEST(EditTextKeys, EveryKeyCommand) {
    const uint16_t readOnly = kEditReadOnly | kMulti;
    // In "abcde|ab|abcde" a caret at 4 is four characters into the first line; down goes to the
    // line "ab" starting at 6, clamped to its end at 8, and a second down keeps the goal of 4 and
    // lands at 9 + 4 = 13. Control right from 0 in "ab  cd" passes the word and both spaces to 4.
    const KeyCase cases[] = {
        {"left", "ab cd", 0, 5, 5, {kEditKeyLeft}, false, false, "ab cd", 4, 4},
        {"left at the start", "ab", 0, 0, 0, {kEditKeyLeft}, false, false, "ab", 0, 0},
        {"right at the end", "ab", 0, 2, 2, {kEditKeyRight}, false, false, "ab", 2, 2},
        {"shift left extends", "ab cd", 0, 5, 5, {kEditKeyLeft, kEditKeyLeft}, true, false, "ab cd", 5, 3},
        {"left collapses to the left end", "ab cd", 0, 1, 4, {kEditKeyLeft}, false, false, "ab cd", 1, 1},
        {"right collapses to the right end", "ab cd", 0, 4, 1, {kEditKeyRight}, false, false, "ab cd", 4, 4},
        {"control left to the word start", "ab cd", 0, 5, 5, {kEditKeyLeft}, false, true, "ab cd", 3, 3},
        {"control left over a space", "ab cd", 0, 3, 3, {kEditKeyLeft}, false, true, "ab cd", 0, 0},
        {"control right past word and space", "ab  cd", 0, 0, 0, {kEditKeyRight}, false, true, "ab  cd", 4, 4},
        {"control right to the end", "ab cd", 0, 3, 3, {kEditKeyRight}, false, true, "ab cd", 5, 5},
        {"control shift right selects a word", "ab cd", 0, 0, 0, {kEditKeyRight}, true, true, "ab cd", 0, 3},
        {"home of the line", "abc|def", kMulti, 6, 6, {kEditKeyHome}, false, false, "abc|def", 4, 4},
        {"end of the line stops before its end", "abc|def", kMulti, 1, 1, {kEditKeyEnd}, false, false, "abc|def", 3, 3},
        {"shift end extends", "abc|def", kMulti, 4, 4, {kEditKeyEnd}, true, false, "abc|def", 4, 7},
        {"control home", "abc|def", kMulti, 6, 6, {kEditKeyHome}, false, true, "abc|def", 0, 0},
        {"control end", "abc|def", kMulti, 1, 1, {kEditKeyEnd}, false, true, "abc|def", 7, 7},
        {"delete after the caret", "abc", 0, 1, 1, {kEditKeyDelete}, false, false, "ac", 1, 1},
        {"delete at the end", "abc", 0, 3, 3, {kEditKeyDelete}, false, false, "abc", 3, 3},
        {"delete the selection", "abc", 0, 2, 0, {kEditKeyDelete}, false, false, "c", 0, 0},
        {"clear without selection", "abc", 0, 1, 1, {kEditKeyClear}, false, false, "abc", 1, 1},
        {"clear the selection", "abc", 0, 1, 3, {kEditKeyClear}, false, false, "a", 1, 1},
        {"backspace at 0", "abc", 0, 0, 0, {kEditKeyBackspace}, false, false, "abc", 0, 0},
        {"backspace", "abc", 0, 2, 2, {kEditKeyBackspace}, false, false, "ac", 1, 1},
        {"backspace the selection", "abc", 0, 0, 2, {kEditKeyBackspace}, false, false, "c", 0, 0},
        {"select all", "abc", 0, 1, 1, {kEditKeySelectAll}, false, false, "abc", 0, 3},
        {"enter in a multiline field", "ab", kMulti, 1, 1, {kEditKeyEnter}, false, false, "a|b", 2, 2},
        {"enter replaces the selection", "abc", kMulti, 0, 2, {kEditKeyEnter}, false, false, "|c", 1, 1},
        {"enter in a single-line field", "ab", 0, 1, 1, {kEditKeyEnter}, false, false, "ab", 1, 1},
        {"space", "ab", 0, 1, 1, {kEditKeySpace}, false, false, "a b", 2, 2},
        {"down keeps x, clamped to a short line", "abcde|ab|abcde", kMulti, 4, 4, {kEditKeyDown}, false, false,
         "abcde|ab|abcde", 8, 8},
        {"the caret goal outlives a short line", "abcde|ab|abcde", kMulti, 4, 4, {kEditKeyDown, kEditKeyDown}, false,
         false, "abcde|ab|abcde", 13, 13},
        {"shift up extends", "abcde|ab|abcde", kMulti, 13, 13, {kEditKeyUp}, true, false, "abcde|ab|abcde", 13, 8},
        {"up on the first line", "abcde|ab", kMulti, 2, 2, {kEditKeyUp}, false, false, "abcde|ab", 2, 2},
        {"control up does nothing", "abcde|ab", kMulti, 7, 7, {kEditKeyUp}, false, true, "abcde|ab", 7, 7},
        {"read-only: no delete", "abc", readOnly, 1, 1, {kEditKeyDelete}, false, false, "abc", 1, 1},
        {"read-only: no backspace", "abc", readOnly, 1, 1, {kEditKeyBackspace}, false, false, "abc", 1, 1},
        {"read-only: no clear", "abc", readOnly, 0, 3, {kEditKeyClear}, false, false, "abc", 0, 3},
        {"read-only: no enter", "abc", readOnly, 1, 1, {kEditKeyEnter}, false, false, "abc", 1, 1},
        {"read-only: no space", "abc", readOnly, 1, 1, {kEditKeySpace}, false, false, "abc", 1, 1},
        {"read-only: moves work", "abc", readOnly, 1, 1, {kEditKeyRight}, true, false, "abc", 1, 2},
    };
    for (const KeyCase& c : cases) {
        std::string text = c.text;
        // Turns '|' back into real line breaks before the field is built; every field here is ten
        // characters wide.
        for (char& ch : text) ch = ch == '|' ? '\n' : ch;
        EditField edit(text, 10, c.flags, c.anchor, c.caret);
        EditingHost host;
        // A fresh host per case, so state kept in the host, such as overwrite, does not carry
        // between cases.
        for (int32_t code : c.codes) editKey(edit.field, code, c.shift, c.control, host);
        EXPECT_EQ(textOf(edit.field), c.expectText) << c.name;
        EXPECT_EQ(edit.field.selectionAnchor, c.expectAnchor) << c.name;
        EXPECT_EQ(edit.field.caret, c.expectCaret) << c.name;
    }
}

// One typing scenario; a maxChars of 0 sets no limit, as the first cases insert freely with it.
struct TypeCase {
    const char* name;
    std::string text;
    uint16_t flags;
    int32_t maxChars;
    const char* restrict;  // null: unset
    int32_t anchor, caret;
    std::string typed;
    std::string expectText;
    int32_t expectCaret;
};

TEST(EditTextKeys, TypedCharacters) {
    // "hello" with anchor 4 and caret 1 has "ell" replaced by "i", giving "hio" with the caret at
    // 2; with a maximum of 3 only the "c" of "cde" fits after "ab"; "A-Z^Q" allows capitals but
    // drops Q.
    const TypeCase cases[] = {
        {"inserted at the caret", "ac", 0, 0, nullptr, 1, 1, "b", "abc", 2},
        {"replaces the selection", "hello", 0, 0, nullptr, 4, 1, "i", "hio", 2},
        {"read-only takes nothing", "ab", kEditReadOnly, 0, nullptr, 1, 1, "x", "ab", 1},
        {"maximum characters", "ab", 0, 3, nullptr, 2, 2, "cde", "abc", 3},
        {"maximum characters of 65535", "ab", 0, 65535, nullptr, 2, 2, "cd", "abcd", 4},
        {"a range", "", 0, 0, "0-9", 0, 0, "a1b2", "12", 2},
        {"exclusion", "", 0, 0, "^aeiou", 0, 0, "hello", "hll", 3},
        {"range then exclusion", "", 0, 0, "A-Z^Q", 0, 0, "QUIZ", "UIZ", 3},
        {"escaped hyphen", "", 0, 0, "\\-0-9", 0, 0, "-5a", "-5", 2},
        {"escaped caret", "", 0, 0, "\\^x", 0, 0, "^xy", "^x", 2},
        {"empty restrict allows all", "", 0, 0, "", 0, 0, "ab", "ab", 2},
        {"control characters", "ab", 0, 0, nullptr, 1, 1, "\x01\x1b", "ab", 1},
    };
    for (const TypeCase& c : cases) {
        EditField edit(c.text, 10, c.flags, c.anchor, c.caret);
        edit.field.maxChars = c.maxChars;
        if (c.restrict) {
            // Restrict applies only when restrictSet is on; a null restrict leaves it off, while
            // an empty one turns it on and still allows every character.
            edit.field.restrictSet = true;
            edit.field.restrict = unitsFromText(c.restrict, 6);
        }
        EditingHost host;
        for (char ch : c.typed) typeCharacter(edit.field, static_cast<uint8_t>(ch), host);
        EXPECT_EQ(textOf(edit.field), c.expectText) << c.name;
        EXPECT_EQ(edit.field.caret, c.expectCaret) << c.name;
        // Typing always leaves a collapsed selection at the caret.
        EXPECT_EQ(edit.field.selectionAnchor, c.expectCaret) << c.name;
    }
}

TEST(EditTextKeys, InsertTogglesOverwriteForEveryField) {
    // The overwrite state lives in the host, so toggling it through one field changes typing in
    // every field that shares that host.
    EditField first("abc", 10, 0, 0, 0);
    EditField second("xyz\nw", 10, kMulti, 2, 2);
    EditingHost host;
    editKey(first.field, kEditKeyInsert, false, false, host);
    EXPECT_TRUE(host.overwrite);
    // In overwrite mode Z replaces the a after the caret at 0.
    typeCharacter(first.field, 'Z', host);
    EXPECT_EQ(textOf(first.field), "Zbc");
    // A line end is never overwritten.
    typeCharacter(second.field, 'Q', host);
    // Q replaces the z at 2; R then meets the line break at 3 and is inserted before it.
    typeCharacter(second.field, 'R', host);
    EXPECT_EQ(textOf(second.field), "xyQR|w");
    editKey(second.field, kEditKeyInsert, false, false, host);
    // Insert was toggled off through the second field, so Y is inserted after Z.
    typeCharacter(first.field, 'Y', host);
    EXPECT_EQ(textOf(first.field), "ZYbc");
}

TEST(EditTextKeys, OlderMoviesTypeCodePageCharacters) {
    // A version 5 field, through the sixth EditField argument.
    EditField edit("", 10, 0, 0, 0, 5);
    EditingHost host;
    typeCharacter(edit.field, 0xE9, host);  // é, one byte of the western code page
    ASSERT_EQ(edit.field.units.size(), 1u);
    EXPECT_EQ(edit.field.units[0], 0xE9);
    // A single-byte character leaves no lead byte waiting for a second byte.
    EXPECT_EQ(edit.field.pendingLeadByte, -1);
    MemoryClipboard clipboard;
    host.clipboard = &clipboard;
    editKey(edit.field, kEditKeySelectAll, false, false, host);
    editKey(edit.field, kEditKeyCopy, false, false, host);
    // The clipboard gets the unit as UTF-8, two bytes for U+00E9.
    EXPECT_EQ(clipboard.text(), "\xC3\xA9");
}

TEST(EditTextClipboard, CopyCutAndPaste) {
    MemoryClipboard clipboard;
    EditingHost host;
    host.clipboard = &clipboard;

    EditField edit("hello", 10, 0, 1, 3);
    // Anchor 1 and caret 3 select "el".
    editKey(edit.field, kEditKeyCopy, false, false, host);
    EXPECT_EQ(clipboard.text(), "el");
    EXPECT_EQ(textOf(edit.field), "hello");
    editKey(edit.field, kEditKeyCut, false, false, host);
    EXPECT_EQ(textOf(edit.field), "hlo");
    setSelection(edit.field, 3, 3);
    // Pasting at the end leaves the caret after the pasted text, at 3 + 2 = 5.
    editKey(edit.field, kEditKeyPaste, false, false, host);
    EXPECT_EQ(textOf(edit.field), "hloel");
    EXPECT_EQ(edit.field.caret, 5);

    // A password field copies nothing and so cuts nothing.
    clipboard.setText("kept");
    EditField secret("secret", 10, kEditPassword, 0, 6);
    editKey(secret.field, kEditKeyCopy, false, false, host);
    // The cut copies nothing, so it removes nothing either.
    editKey(secret.field, kEditKeyCut, false, false, host);
    EXPECT_EQ(clipboard.text(), "kept");
    EXPECT_EQ(textOf(secret.field), "secret");
    // Pasting into it still works.
    editKey(secret.field, kEditKeyPaste, false, false, host);
    // The paste replaces the whole selection 0..6.
    EXPECT_EQ(textOf(secret.field), "kept");

    // A read-only field copies but neither cuts nor pastes.
    EditField shown("shown", 10, kEditReadOnly, 0, 2);
    editKey(shown.field, kEditKeyCut, false, false, host);
    EXPECT_EQ(clipboard.text(), "kept");
    editKey(shown.field, kEditKeyPaste, false, false, host);
    EXPECT_EQ(textOf(shown.field), "shown");
    editKey(shown.field, kEditKeyCopy, false, false, host);
    // Copy still works in a read-only field: 0..2 gives "sh".
    EXPECT_EQ(clipboard.text(), "sh");

    // Without a clipboard nothing is copied or pasted.
    EditingHost none;
    EditField lone("ab", 10, 0, 0, 2);
    // With no clipboard, a cut leaves the selected text in place.
    editKey(lone.field, kEditKeyCut, false, false, none);
    editKey(lone.field, kEditKeyPaste, false, false, none);
    EXPECT_EQ(textOf(lone.field), "ab");
}

TEST(EditTextClipboard, PastedTextKeepsToTheField) {
    MemoryClipboard clipboard;
    EditingHost host;
    host.clipboard = &clipboard;
    clipboard.setText("one\r\ntwo3");

    // A single-line field takes the pasted text only up to the first line break.
    EditField single("", 10, 0, 0, 0);
    editKey(single.field, kEditKeyPaste, false, false, host);
    EXPECT_EQ(textOf(single.field), "one");

    EditField multi("", 10, kMulti, 0, 0);
    editKey(multi.field, kEditKeyPaste, false, false, host);
    // The CR LF pair becomes a single line break.
    EXPECT_EQ(textOf(multi.field), "one|two3");

    EditField digits("", 10, kMulti, 0, 0);
    digits.field.restrictSet = true;
    digits.field.restrict = unitsFromText("a-z", 6);
    digits.field.maxChars = 5;
    editKey(digits.field, kEditKeyPaste, false, false, host);
    // The line break passes the a-z restrict while 3 is dropped, and the limit of 5 stops after
    // "one", the break and "t".
    EXPECT_EQ(textOf(digits.field), "one|t");
}

TEST(EditTextScrolling, TheCaretStaysInView) {
    std::string lines;
    // Ten one-character lines, "0" to "9", 19 units in all.
    for (char c = '0'; c <= '9'; ++c) lines += std::string(1, c) + (c < '9' ? "\n" : "");
    EditField edit(lines, 10, kMulti, 0, 0);  // five lines show
    EditingHost host;
    editKey(edit.field, kEditKeyEnd, false, true, host);
    EXPECT_EQ(edit.field.scroll, 5);
    editKey(edit.field, kEditKeyUp, false, false, host);
    editKey(edit.field, kEditKeyUp, false, false, host);
    EXPECT_EQ(edit.field.scroll, 5);  // line 7 still shows
    editKey(edit.field, kEditKeyPageUp, false, false, host);
    EXPECT_EQ(edit.field.scroll, 0);
    EXPECT_EQ(edit.field.caret, 15);  // paging scrolls without moving the caret
    editKey(edit.field, kEditKeyPageDown, false, false, host);
    // Page down scrolls back to the last five lines.
    EXPECT_EQ(edit.field.scroll, 5);
    editKey(edit.field, kEditKeyHome, false, true, host);
    EXPECT_EQ(edit.field.scroll, 0);
    // Typing at the end of the text scrolls to it.
    setSelection(edit.field, 19, 19);
    typeCharacter(edit.field, 'x', host);
    EXPECT_EQ(edit.field.scroll, 5);

    // A single-line field five characters wide scrolls sideways.
    EditField wide("abcdefghij", 5, 0, 0, 0);
    // Ten characters are 2000 twips; in a field 1000 wide, the caret at the end needs an hscroll
    // of 1000.
    editKey(wide.field, kEditKeyEnd, false, false, host);
    EXPECT_EQ(wide.field.hscroll, 1000);
    editKey(wide.field, kEditKeyLeft, false, false, host);
    // At 1800 twips the caret still shows, so hscroll stays.
    EXPECT_EQ(wide.field.hscroll, 1000);
    editKey(wide.field, kEditKeyHome, false, false, host);
    // Home brings the caret to 0 and the view back to the start.
    EXPECT_EQ(wide.field.hscroll, 0);
}

}  // namespace
}  // namespace vexa::test
