// Keyboard editing of an edit text field: caret and selection moves by character, word,
// line, text and page, deleting, the clipboard, Enter, overwrite mode and typed
// characters kept to the field's restrict set and maximum characters. Each change lays
// the field out again and scrolls the caret into view.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "text/edit_text.h"

namespace vexa {

class PlatformClipboard;

// The key codes a focused field takes (with shift and control).
constexpr int32_t kEditKeyLeft = 1;
constexpr int32_t kEditKeyRight = 2;
constexpr int32_t kEditKeyHome = 3;
constexpr int32_t kEditKeyEnd = 4;
constexpr int32_t kEditKeyInsert = 5;
constexpr int32_t kEditKeyDelete = 6;
constexpr int32_t kEditKeyClear = 7;
constexpr int32_t kEditKeyBackspace = 8;
constexpr int32_t kEditKeyCopy = 9;
constexpr int32_t kEditKeyCut = 10;
constexpr int32_t kEditKeyPaste = 11;
constexpr int32_t kEditKeySelectAll = 12;
constexpr int32_t kEditKeyEnter = 13;
constexpr int32_t kEditKeyUp = 14;
constexpr int32_t kEditKeyDown = 15;
constexpr int32_t kEditKeyPageUp = 16;
constexpr int32_t kEditKeyPageDown = 17;
constexpr int32_t kEditKeySpace = 32;

// What every field edits with: the clipboard (none: copies are dropped, pastes find
// nothing) and the overwrite mode Insert toggles for all fields.
struct EditingHost {
    PlatformClipboard* clipboard = nullptr;
    bool overwrite = false;
};

struct EditOutcome {
    bool textChanged = false;
    bool selectionChanged = false;
};

// A key command; codes other than those above do nothing.
EditOutcome editKey(EditText& field, int32_t code, bool shift, bool control, EditingHost& host);
// A typed character (a Unicode code point from the host). Control characters do nothing.
EditOutcome typeCharacter(EditText& field, uint32_t character, EditingHost& host);

int32_t selectionBegin(const EditText& field);
int32_t selectionEnd(const EditText& field);
// Selects from anchor to caret, both clamped into the text.
void setSelection(EditText& field, int32_t anchor, int32_t caret);
// Lays the field out and scrolls it (lines and hscroll) so that the caret shows.
void keepCaretVisible(EditText& field);
// True when the field's restrict set lets the unit be typed or pasted: unset or empty
// allows all; otherwise single characters and ranges (a-z) allow, a ^ switches to
// excluding (and back), a backslash takes the next character literally; the last entry
// that matches decides, and a character none matches is allowed only when the set
// includes nothing (so "^0-9" allows all but digits).
bool restrictAllows(const std::vector<uint16_t>& restrict, uint16_t unit);

// Units to clipboard text (UTF-8) and back, by the field's movie version.
std::string clipboardTextOf(const EditText& field, const std::vector<uint16_t>& units);
std::vector<uint16_t> unitsOfClipboardText(const EditText& field, const std::string& text);

}  // namespace vexa
