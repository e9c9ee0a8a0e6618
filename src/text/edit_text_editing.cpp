/*
 * Carries out keyboard and clipboard edits on an edit text field: caret and selection moves,
 * deletions, typing, pasting, copying and page scrolling. editKey and typeCharacter clamp the
 * selection first and send every text change through replaceRange with fromUser set. They finish
 * in settle, which lays the field out again, scrolls the caret into view and reports whether the
 * text and the selection changed. Moves by line read field.lines, so layoutEditText must have run
 * first; editKey calls it before its switch. caretGoal keeps the x for up and down across calls,
 * and caret moves and edits other than up and down clear it. The restrict set, the password flag
 * and the movie version (UTF-16 units from 6 on, code-page units before) decide what can be typed
 * and what goes to and from the clipboard.
 */
#include "text/edit_text_editing.h"

#include <algorithm>

#include "platform/clipboard.h"
#include "script/values/code_page.h"
#include "text/edit_text_layout.h"
#include "text/edit_text_record.h"
#include "text/line_breaks.h"

namespace vexa {
namespace {

constexpr uint16_t kLineFeed = 10;
constexpr uint16_t kCarriageReturn = 13;

int32_t textLength(const EditText& field) { return static_cast<int32_t>(field.units.size()); }
uint16_t unitAt(const EditText& field, int32_t index) { return field.units[static_cast<size_t>(index)]; }
bool readOnly(const EditText& field) { return (field.flags & kEditReadOnly) != 0; }
// The separators that word-wise moves skip: space and tab.
bool separator(uint16_t unit) { return unit == ' ' || unit == 9; }

// The line the caret is on: the last line starting at or before it (a caret at a wrap
// point shows at the start of the next line).
int32_t lineOf(const EditText& field, int32_t index) {
    const auto after = std::upper_bound(field.lines.begin(), field.lines.end(), index,
                                        [](int32_t value, const TextLine& line) { return value < line.start; });
    return std::max<int32_t>(0, static_cast<int32_t>(after - field.lines.begin()) - 1);
}

// The last caret position on a line: before its line end, before the space a wrap left
// at its end; the end of the text on the last line.
int32_t lastCaretOnLine(const EditText& field, int32_t lineIndex) {
    const TextLine& line = field.lines[static_cast<size_t>(lineIndex)];
    const int32_t end = line.start + line.count;
    const bool last = lineIndex + 1 >= static_cast<int32_t>(field.lines.size());
    // An empty line's only caret position is its start.
    if (line.count == 0) return end;
    const uint16_t lastUnit = unitAt(field, end - 1);
    // For example, a wrapped line of units 0 to 6 that ends in a space gives 5, so End stops
    // before the space.
    if (isLineEnd(lastUnit) || (!last && lastUnit == ' ')) return end - 1;
    return end;
}

// The x of a caret position on its line (twips, in the text's own space).
int32_t caretX(const EditText& field, FieldFont& font, int32_t lineIndex, int32_t index) {
    const TextLine& line = field.lines[static_cast<size_t>(lineIndex)];
    // line.x already includes alignment. hscroll is not subtracted here.
    return line.x + runWidth(font, field.units, line.start, index);
}

// The caret position on a line nearest to x.
int32_t indexAtX(const EditText& field, FieldFont& font, int32_t lineIndex, int32_t x) {
    // Returns the first unit whose midpoint lies right of x. For example, with line.x 0 and units
    // 100 twips wide, x 130 passes the first midpoint (50) but not the second (150), so the result
    // is 1. If x is past every midpoint, the result is the line's last caret position.
    const TextLine& line = field.lines[static_cast<size_t>(lineIndex)];
    const int32_t last = lastCaretOnLine(field, lineIndex);
    int64_t left = line.x;
    for (int32_t i = line.start; i < last; ++i) {
        const int64_t right = int64_t{line.x} + runWidth(font, field.units, line.start, i + 1);
        if (x < left + (right - left) / 2) return i;
        left = right;
    }
    return last;
}

bool wordEndsAt(const EditText& field, int32_t index) {
    // The last unit of the text always ends a word, which also stops nextWordStart's scan at the
    // end.
    if (index + 1 >= textLength(field)) return true;
    return endsWord(unitAt(field, index), unitAt(field, index + 1), field.version);
}

// Control+left: back over separators to the start of the word before the caret.
int32_t previousWordStart(const EditText& field, int32_t caret) {
    // Skips separators backward, steps onto the last unit of the word, then keeps going back while
    // the unit before does not end a word. The scan stops at 0.
    int32_t i = caret;
    while (i > 0 && separator(unitAt(field, i - 1))) --i;
    if (i > 0) --i;
    while (i > 0 && !wordEndsAt(field, i - 1)) --i;
    return i;
}

// Control+right: past the end of the word at the caret and the separators after it.
int32_t nextWordStart(const EditText& field, int32_t caret) {
    const int32_t length = textLength(field);
    int32_t i = caret;
    // At the end of the text there is no word to pass.
    if (i >= length) return length;
    while (!wordEndsAt(field, i)) ++i;
    // Steps past the unit that ends the word, then past any separators that follow.
    ++i;
    while (i < length && separator(unitAt(field, i))) ++i;
    return i;
}

// The caret goes to index; shift keeps the anchor, else the selection collapses there.
void moveCaret(EditText& field, int32_t index, bool shift) {
    // Clamped, so Left at 0 and Right at the end do nothing.
    field.caret = std::clamp(index, 0, textLength(field));
    if (!shift) field.selectionAnchor = field.caret;
}

// The caret goes to the same x on the line above (step -1) or below (+1).
void moveVertically(EditText& field, int32_t step, bool shift) {
    FieldFont font;
    selectFieldFont(font, field);
    const int32_t current = lineOf(field, field.caret);
    const int32_t target = current + step;
    // The first up or down takes the caret's current x. Later ones reuse the stored goal, so
    // passing through a short line does not lose the column.
    const int32_t goal = field.caretGoal != kNoCaretGoal ? field.caretGoal : caretX(field, font, current, field.caret);
    // On the first or last line the caret stays put, but the goal is still stored.
    if (target >= 0 && target < static_cast<int32_t>(field.lines.size())) {
        moveCaret(field, indexAtX(field, font, target, goal), shift);
    }
    field.caretGoal = goal;
}

// Page up (step -1) and page down (+1): the first visible line becomes the line at the
// current top's y less or plus the text area height.
void scrollPage(EditText& field, int32_t step) {
    if (field.lines.empty()) return;
    const int32_t count = static_cast<int32_t>(field.lines.size());
    const int32_t first = std::clamp(field.scroll, 0, count - 1);
    const int64_t target =
        int64_t{field.lines[static_cast<size_t>(first)].top} + step * (int64_t{field.textArea.ymax} - field.textArea.ymin);
    int32_t line = first;
    if (step > 0) {
        while (line + 1 < count && field.lines[static_cast<size_t>(line + 1)].top <= target) ++line;
    } else {
        while (line > 0 && field.lines[static_cast<size_t>(line - 1)].top >= target) --line;
    }
    // Only scroll changes and the caret stays where it was. maxScroll bounds the result.
    field.scroll = std::clamp(line, 0, maxScroll(field));
}

// Replaces the selection with units typed, pasted or entered; in overwrite mode a
// character typed with no selection takes the place of the one after the caret.
bool replaceSelection(EditText& field, const std::vector<uint16_t>& units, bool overwrite, EditingHost& host) {
    int32_t begin = selectionBegin(field);
    int32_t end = selectionEnd(field);
    // Overwrite applies only to typing (overwrite true) with the host's mode on, no selection, and
    // a unit after the caret that is not a line end, so overwriting never joins lines.
    if (overwrite && host.overwrite && begin == end && end < textLength(field) && !isLineEnd(unitAt(field, end))) ++end;
    // fromUser makes maxChars cut the inserted units.
    const int32_t inserted = replaceRange(field, begin, end, units, true);
    // True when any unit went in or a selection was removed. An insert that adds nothing over an
    // empty selection reports no change.
    return inserted > 0 || begin < end;
}

bool deleteRange(EditText& field, int32_t begin, int32_t end) {
    if (begin >= end) return false;
    replaceRange(field, begin, end, {}, true);
    return true;
}

std::vector<uint16_t> selectedUnits(const EditText& field) {
    return std::vector<uint16_t>(field.units.begin() + selectionBegin(field), field.units.begin() + selectionEnd(field));
}

bool copySelection(const EditText& field, EditingHost& host) {
    // Password fields never reach the clipboard. With no clipboard or an empty selection nothing
    // is copied, and Cut then deletes nothing.
    if ((field.flags & kEditPassword) || !host.clipboard || selectionBegin(field) == selectionEnd(field)) return false;
    host.clipboard->setText(clipboardTextOf(field, selectedUnits(field)));
    return true;
}

// Clipboard text as the field takes it: CR LF pairs become one LF, a single-line field
// keeps the first line only, and the restrict set applies.
std::vector<uint16_t> pastedUnits(const EditText& field, const std::string& text) {
    const std::vector<uint16_t> units = unitsOfClipboardText(field, text);
    std::vector<uint16_t> out;
    out.reserve(units.size());
    const bool multiline = (field.flags & kEditMultiline) != 0;
    for (size_t i = 0; i < units.size(); ++i) {
        uint16_t unit = units[i];
        // A CR directly before an LF is dropped and the LF kept, so a, CR, LF, b gives a, LF, b.
        if (unit == kCarriageReturn && i + 1 < units.size() && units[i + 1] == kLineFeed) continue;
        // A single-line field takes the text only up to its first line end.
        if (isLineEnd(unit) && !multiline) break;
        // Units outside the restrict set are dropped one at a time, and line ends always pass.
        if (!field.restrictSet || isLineEnd(unit) || restrictAllows(field.restrict, unit)) out.push_back(unit);
    }
    return out;
}

bool paste(EditText& field, EditingHost& host) {
    if (!host.clipboard) return false;
    const std::vector<uint16_t> units = pastedUnits(field, host.clipboard->text());
    // When nothing can be pasted, the selection stays as it is.
    if (units.empty()) return false;
    return replaceSelection(field, units, false, host);
}

bool typeUnits(EditText& field, const std::vector<uint16_t>& units, EditingHost& host) {
    // Typed units are accepted all or nothing: one unit outside the restrict set, such as one half
    // of a surrogate pair, rejects them all.
    if (field.restrictSet) {
        for (uint16_t unit : units) {
            if (!restrictAllows(field.restrict, unit)) return false;
        }
    }
    return replaceSelection(field, units, true, host);
}

// A code-page byte typed in a movie before version 6: a lead byte waits for its trail.
bool typeByte(EditText& field, uint8_t byte, EditingHost& host) {
    if (field.pendingLeadByte >= 0) {
        // The lead byte goes in the high 8 bits and the trail byte in the low 8 bits.
        const uint16_t unit = static_cast<uint16_t>(field.pendingLeadByte * 256 + byte);
        field.pendingLeadByte = -1;
        return typeUnits(field, {unit}, host);
    }
    const CodePage& page = systemCodePage();
    if (page.hasLeadBytes && page.leadByte[byte]) {
        // Nothing is typed yet; the next byte completes the unit.
        field.pendingLeadByte = byte;
        return false;
    }
    return typeUnits(field, {byte}, host);
}

// Encodes one code point as UTF-8 in up to three bytes, for example 0xE9 as 0xC3 0xA9. Values from
// 0x10000 on give an empty string.
std::string utf8Of(uint32_t character) {
    std::string out;
    if (character < 0x80) {
        out += static_cast<char>(character);
    } else if (character < 0x800) {
        out += static_cast<char>(0xC0 | (character >> 6));
        out += static_cast<char>(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
        out += static_cast<char>(0xE0 | (character >> 12));
        out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (character & 0x3F));
    }
    return out;
}

// The caret moved or the text changed: the field is laid out, the caret shown.
EditOutcome settle(EditText& field, bool textChanged, int32_t oldAnchor, int32_t oldCaret) {
    // Lays out and scrolls before reporting, so the caller sees the field as it will be drawn.
    keepCaretVisible(field);
    return EditOutcome{textChanged, field.selectionAnchor != oldAnchor || field.caret != oldCaret};
}

}  // namespace

int32_t selectionBegin(const EditText& field) { return std::min(field.selectionAnchor, field.caret); }
int32_t selectionEnd(const EditText& field) { return std::max(field.selectionAnchor, field.caret); }

void setSelection(EditText& field, int32_t anchor, int32_t caret) {
    field.selectionAnchor = std::clamp(anchor, 0, textLength(field));
    field.caret = std::clamp(caret, 0, textLength(field));
    // An explicit selection ends any run of up and down moves.
    field.caretGoal = kNoCaretGoal;
}

void keepCaretVisible(EditText& field) {
    layoutEditText(field);
    if (field.lines.empty()) return;
    const int32_t line = lineOf(field, field.caret);
    if (line < field.scroll) {
        field.scroll = line;
    } else if (line > bottomLine(field)) {
        // The highest first line that still shows the whole caret line.
        const TextLine& shown = field.lines[static_cast<size_t>(line)];
        const int64_t bottom = int64_t{shown.top} + shown.ascent + shown.descent;
        const int64_t areaHeight = int64_t{field.textArea.ymax} - field.textArea.ymin;
        int32_t first = line;
        while (first > 0 && bottom - field.lines[static_cast<size_t>(first - 1)].top <= areaHeight) --first;
        field.scroll = first;
    }

    FieldFont font;
    selectFieldFont(font, field);
    const int64_t x = caretX(field, font, line, field.caret);
    // The visible band is the text area less the paragraph margins, and hscroll moves by the least
    // amount that brings the caret's x into it. For example, a right edge of 1000, caret x 1200
    // and hscroll 0 give hscroll 200.
    const int64_t left = int64_t{field.textArea.xmin} + field.paragraph.leftMargin;
    const int64_t right = int64_t{field.textArea.xmax} - field.paragraph.rightMargin;
    int64_t hscroll = field.hscroll;
    if (x - hscroll > right) hscroll = x - right;
    if (x - hscroll < left) hscroll = x - left;
    // The clamp to 0 and maxHScroll wins over the caret rule at either limit.
    field.hscroll = static_cast<int32_t>(std::clamp<int64_t>(hscroll, 0, maxHScroll(field)));
}

EditOutcome editKey(EditText& field, int32_t code, bool shift, bool control, EditingHost& host) {
    // Scripts may have changed the text under the selection.
    field.selectionAnchor = std::clamp(field.selectionAnchor, 0, textLength(field));
    field.caret = std::clamp(field.caret, 0, textLength(field));
    // Layout runs before any line lookup, since the lines can be out of date after a script
    // change.
    layoutEditText(field);
    const int32_t oldAnchor = field.selectionAnchor;
    const int32_t oldCaret = field.caret;
    // The goal is saved before the switch so that an unknown key can leave it as it was.
    const int32_t goal = field.caretGoal;
    const int32_t begin = selectionBegin(field);
    const int32_t end = selectionEnd(field);
    // Left or right with a selection and no modifier collapses the selection to its near end
    // instead of moving.
    const bool collapsing = !shift && !control && begin != end;
    const bool editable = !readOnly(field);
    bool changed = false;
    switch (code) {
    case kEditKeyLeft:
        if (collapsing) moveCaret(field, begin, false);
        else moveCaret(field, control ? previousWordStart(field, field.caret) : field.caret - 1, shift);
        break;
    case kEditKeyRight:
        if (collapsing) moveCaret(field, end, false);
        else moveCaret(field, control ? nextWordStart(field, field.caret) : field.caret + 1, shift);
        break;
    case kEditKeyHome:
        moveCaret(field, control ? 0 : field.lines[static_cast<size_t>(lineOf(field, field.caret))].start, shift);
        break;
    case kEditKeyEnd:
        moveCaret(field, control ? textLength(field) : lastCaretOnLine(field, lineOf(field, field.caret)), shift);
        break;
    // Insert only toggles the host's overwrite mode and reports no change.
    case kEditKeyInsert: host.overwrite = !host.overwrite; return EditOutcome{};
    case kEditKeyDelete:
        // Delete removes the selection, or else the unit after the caret; at the end of the text
        // the range is empty and nothing happens.
        if (editable) changed = deleteRange(field, begin, begin != end ? end : std::min(end + 1, textLength(field)));
        break;
    case kEditKeyClear:
        if (editable) changed = deleteRange(field, begin, end);
        break;
    case kEditKeyBackspace:
        // Backspace removes the selection, or else the unit before the caret; at 0 the range is
        // empty.
        if (editable) changed = deleteRange(field, begin != end ? begin : std::max(begin - 1, 0), end);
        break;
    case kEditKeyCopy: copySelection(field, host); return EditOutcome{};
    case kEditKeyCut:
        // Cut deletes only after copySelection succeeds, so password fields and a missing
        // clipboard leave the text as it is.
        if (editable && copySelection(field, host)) changed = deleteRange(field, begin, end);
        break;
    case kEditKeyPaste:
        if (editable) changed = paste(field, host);
        break;
    case kEditKeySelectAll: setSelection(field, 0, textLength(field)); break;
    case kEditKeyEnter:
        // Enter inserts an LF only in multiline fields, and it never overwrites.
        if (editable && (field.flags & kEditMultiline)) changed = replaceSelection(field, {kLineFeed}, false, host);
        break;
    case kEditKeyUp:
        if (!control) moveVertically(field, -1, shift);
        // Up and down return before the goal is cleared below, which keeps it for the next
        // vertical move.
        return settle(field, false, oldAnchor, oldCaret);
    case kEditKeyDown:
        if (!control) moveVertically(field, 1, shift);
        return settle(field, false, oldAnchor, oldCaret);
    case kEditKeyPageUp: scrollPage(field, -1); return EditOutcome{};
    case kEditKeyPageDown: scrollPage(field, 1); return EditOutcome{};
    // Space goes through typeCharacter, so it obeys read-only, restrict and overwrite like any
    // typed character.
    case kEditKeySpace: return typeCharacter(field, ' ', host);
    default: field.caretGoal = goal; return EditOutcome{};
    }
    // Every other key handled above ends a run of vertical moves.
    field.caretGoal = kNoCaretGoal;
    return settle(field, changed, oldAnchor, oldCaret);
}

EditOutcome typeCharacter(EditText& field, uint32_t character, EditingHost& host) {
    // Control characters below 32, DEL and values past the Unicode range type nothing.
    if (readOnly(field) || character < 32 || character == 127 || character > 0x10FFFF) return EditOutcome{};
    const int32_t oldAnchor = std::clamp(field.selectionAnchor, 0, textLength(field));
    const int32_t oldCaret = std::clamp(field.caret, 0, textLength(field));
    // Clamps the selection into the text and clears the caret goal before typing.
    setSelection(field, oldAnchor, oldCaret);
    bool changed = false;
    if (field.version >= 6) {
        if (character >= 0x10000) {
            // From version 6, a character past U+FFFF becomes a surrogate pair. For example,
            // U+1F600 gives offset 0xF600, so the units are 0xD83D then 0xDE00.
            const uint32_t offset = character - 0x10000;
            changed = typeUnits(field,
                                {static_cast<uint16_t>(0xD800 + (offset >> 10)), static_cast<uint16_t>(0xDC00 + (offset & 0x3FF))},
                                host);
        } else {
            changed = typeUnits(field, {static_cast<uint16_t>(character)}, host);
        }
    } else {
        // The host types Unicode; older movies hold code-page text.
        const std::string bytes =
            character < 0x80 ? std::string(1, static_cast<char>(character)) : utf8ToCodePage(systemCodePage(), utf8Of(character));
        // The call comes before || changed so that every byte is typed, even after an earlier byte
        // has changed the text.
        for (char byte : bytes) changed = typeByte(field, static_cast<uint8_t>(byte), host) || changed;
    }
    if (!changed) return EditOutcome{};
    return settle(field, true, oldAnchor, oldCaret);
}

// Reads restrict as a list of entries: a unit, a unit escaped by a backslash, or a range low-high
// in either order. ^ switches between including and excluding for the entries after it. The last
// entry that matches decides; with no match, the unit is allowed only when no entry is an
// including one. For example, a-z^m allows b and rejects m and 1, ^0-9 rejects 5 and allows x, and
// an empty list allows everything.
bool restrictAllows(const std::vector<uint16_t>& restrict, uint16_t unit) {
    bool including = true;
    bool includesAny = false;
    int decided = -1;  // -1: no entry matched; else the last matching entry's answer
    const size_t count = restrict.size();
    for (size_t i = 0; i < count; ++i) {
        uint16_t low = restrict[i];
        if (low == '^') {
            including = !including;
            continue;
        }
        if (low == '\\' && i + 1 < count) low = restrict[++i];
        uint16_t high = low;
        // A range needs a unit after the dash, so a trailing dash is an entry of its own.
        if (i + 2 < count && restrict[i + 1] == '-') {
            i += 2;
            high = restrict[i];
            if (high == '\\' && i + 1 < count) high = restrict[++i];
        }
        includesAny = includesAny || including;
        if (unit >= std::min(low, high) && unit <= std::max(low, high)) decided = including ? 1 : 0;
    }
    if (decided >= 0) return decided == 1;
    return !includesAny;
}

std::string clipboardTextOf(const EditText& field, const std::vector<uint16_t>& units) {
    // From version 6 the units convert straight to UTF-8. Before that, their code-page bytes are
    // converted to UTF-8 through the system code page.
    if (field.version >= 6) return textFromUnits(units, field.version);
    return codePageToUtf8(systemCodePage(), textFromUnits(units, field.version));
}

std::vector<uint16_t> unitsOfClipboardText(const EditText& field, const std::string& text) {
    // The reverse of clipboardTextOf: older movies get the clipboard's UTF-8 converted to system
    // code-page bytes before it becomes units.
    if (field.version >= 6) return unitsFromText(text, field.version);
    return unitsFromText(utf8ToCodePage(systemCodePage(), text), field.version);
}

}  // namespace vexa
