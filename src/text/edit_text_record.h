// The edit text field record (tagEditText) read in place: the flags and every optional
// part they announce, the variable name and the initial text as views into the tag. A
// record cut short keeps what is there; nothing is read past the tag.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/geometry_types.h"

namespace vexa {

struct CharacterDef;

// Field flags: the record's 16 bits and the runtime's draw-background bit.
constexpr uint32_t kEditHasFont = 0x0001;
constexpr uint32_t kEditHasMaxLength = 0x0002;
constexpr uint32_t kEditHasTextColor = 0x0004;
constexpr uint32_t kEditReadOnly = 0x0008;
constexpr uint32_t kEditPassword = 0x0010;
constexpr uint32_t kEditMultiline = 0x0020;
constexpr uint32_t kEditWordWrap = 0x0040;
constexpr uint32_t kEditHasText = 0x0080;
constexpr uint32_t kEditUseOutlines = 0x0100;
constexpr uint32_t kEditHtml = 0x0200;
constexpr uint32_t kEditWasStatic = 0x0400;
constexpr uint32_t kEditBorder = 0x0800;
constexpr uint32_t kEditNotSelectable = 0x1000;
constexpr uint32_t kEditHasLayout = 0x2000;
constexpr uint32_t kEditAutoSize = 0x4000;
constexpr uint32_t kEditDrawBackground = 0x80000;

// Paragraph alignment values of the record.
constexpr uint8_t kAlignLeft = 0;
constexpr uint8_t kAlignRight = 1;
constexpr uint8_t kAlignCenter = 2;
constexpr uint8_t kAlignJustify = 3;

struct EditTextRecord {
    Rect bounds;
    uint32_t flags = 0;
    uint16_t fontId = 0;
    uint16_t height = 0;               // twips
    PackedRGBA color = 0xFF000000;     // opaque black unless the record has a color
    uint16_t maxLength = 0;
    uint8_t align = kAlignLeft;
    uint16_t leftMargin = 0;
    uint16_t rightMargin = 0;
    uint16_t indent = 0;
    int16_t leading = 0;
    std::string_view variable;
    std::string_view initialText;
};

// Reads the field record of an edit text character; false when its bytes are gone.
bool readEditTextRecord(const CharacterDef& field, EditTextRecord& out);

}  // namespace vexa
