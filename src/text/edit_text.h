// The text model of an edit text field: its 16-bit units, its character and paragraph
// format, flags, bounds and text area, the laid-out lines, the scroll position and the
// selection. Made from a field record or by a script; owned by its display object.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/geometry_types.h"
#include "text/font_character.h"

namespace vexa {

struct CharacterDef;
struct DisplayObject;
class MovieStream;

// The character format: the font (a font character of the field's movie, drawn with its
// outlines or its system family, or else a device family by name), the height in twips
// and the color.
struct CharFormat {
    int32_t fontId = -1;                 // a font character of the field's movie; -1: none
    std::string fontName = "Times New Roman";
    int32_t height = 240;                // twips
    PackedRGBA color = 0xFF000000;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

struct ParaFormat {
    uint8_t align = 0;                   // kAlignLeft..kAlignJustify
    int32_t leftMargin = 0;              // twips
    int32_t rightMargin = 0;
    int32_t indent = 0;
    int32_t blockIndent = 0;
    int32_t leading = 0;
};

// One laid-out line: its units [start, start + count) of the text, a CR or LF last when
// it ends a paragraph; its metrics and where it is drawn (x after alignment, top y in
// the text's own space before scrolling).
struct TextLine {
    int32_t start = 0;
    int32_t count = 0;
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t leading = 0;
    int32_t height = 0;
    int32_t width = 0;
    int32_t x = 0;
    int32_t top = 0;
};

// Auto-size modes.
constexpr int32_t kAutoSizeNone = 0;
constexpr int32_t kAutoSizeLeft = 1;
constexpr int32_t kAutoSizeCenter = 2;
constexpr int32_t kAutoSizeRight = 3;

constexpr int32_t kNoCaretGoal = INT32_MIN;

struct EditText {
    uint32_t flags = 0;
    int32_t version = 0;                 // of the movie the field belongs to
    const MovieStream* owner = nullptr;
    int32_t maxChars = 0;                // 0: unlimited
    int32_t autoSize = kAutoSizeNone;
    std::string variable;
    std::vector<uint16_t> initialText;
    std::string boundText;               // the text last copied from or to the variable
    bool boundTextSet = false;
    Rect bounds;                         // twips
    Rect textArea;
    PackedRGBA borderColor = 0xFF000000;
    PackedRGBA backgroundColor = 0xFFFFFFFF;

    std::vector<uint16_t> units;
    // Later: runs of character and paragraph formats (one entry per unit) once text
    // formats and HTML text set them, with the current format following the caret; every
    // unit has these two until then.
    CharFormat format;
    ParaFormat paragraph;

    std::vector<TextLine> lines;
    bool layoutValid = false;
    int32_t textWidth = 0;               // the widest line, twips
    int32_t textHeight = 0;              // all lines, twips

    // Script settings for typing, HTML input and the wheel: typed and pasted text keeps
    // to restrict (unset: any character).
    // Later: HTML text condenses white space, once HTML text exists.
    std::vector<uint16_t> restrict;
    bool restrictSet = false;
    bool condenseWhite = false;
    bool mouseWheelEnabled = true;

    int32_t scroll = 0;                  // the first visible line
    int32_t hscroll = 0;                 // twips
    int32_t selectionAnchor = 0;
    int32_t caret = 0;
    // The caret is drawn with the field (the focused field while its blink phase is on).
    bool caretShown = false;
    // The x (twips, in the text's own space) that up and down keep to; unset after any
    // other caret move.
    int32_t caretGoal = kNoCaretGoal;
    // A typed double-byte lead byte waiting for its trail byte (movies before version 6);
    // -1 when none.
    int32_t pendingLeadByte = -1;
};

// Sets a field up from an edit text character's record.
void initEditText(EditText& field, const CharacterDef& character);

// The field of an edit text instance, made on first use; null for other instances.
EditText* editTextOf(DisplayObject& node);
// The field's bounds, or the character's when it has no field yet.
Rect editTextBounds(const DisplayObject& node);

// Text as script strings hold it (UTF-8 from version 6 on, code-page bytes before) to
// units and back.
std::vector<uint16_t> unitsFromText(std::string_view text, int32_t version);
std::string textFromUnits(const std::vector<uint16_t>& units, int32_t version);

// Replaces the whole text; the selection is clamped into it.
void setText(EditText& field, std::vector<uint16_t> units);
// Replaces the units [start, end) with units. Typed or pasted text (fromUser) is cut to
// what maximum characters leave room for. Returns the count inserted.
int32_t replaceRange(EditText& field, int32_t start, int32_t end, const std::vector<uint16_t>& units, bool fromUser);

}  // namespace vexa
