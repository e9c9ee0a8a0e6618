// A font character read in place: its name, flags, glyph offset table, code table and
// layout block, every part kept inside the defining tag. Tables that are cut short or
// point outside the tag shrink to what is there.
#pragma once

#include <cstdint>
#include <string_view>

#include "render/shape_parser.h"

namespace vexa {

struct CharacterDef;

// tagFont2 flag bits.
constexpr uint8_t kFontHasLayout = 0x80;
constexpr uint8_t kFontShiftJis = 0x40;
constexpr uint8_t kFontSmallText = 0x20;
constexpr uint8_t kFontAnsi = 0x10;
constexpr uint8_t kFontWideOffsets = 0x08;
constexpr uint8_t kFontWideCodes = 0x04;
constexpr uint8_t kFontItalic = 0x02;
constexpr uint8_t kFontBold = 0x01;

// The em square of glyph outlines and layout values.
constexpr int32_t kEmUnits = 1024;
constexpr uint16_t kNoGlyph = 0xFFFF;

struct FontView {
    const CharacterDef* character = nullptr;
    int32_t version = 0;
    std::string_view name;
    bool bold = false;
    bool italic = false;
    bool shiftJis = false;
    bool smallText = false;
    uint8_t languageCode = 1;

    // Offsets are relative to offsetTable; shapes end at glyphsEnd (offset).
    const uint8_t* offsetTable = nullptr;
    int32_t tableBytes = 0;     // offset table to the end of the tag
    int32_t glyphCount = 0;
    bool wideOffsets = false;
    int32_t glyphsEnd = 0;

    const uint8_t* codes = nullptr;
    int32_t codeCount = 0;      // codes present (at most glyphCount)
    bool wideCodes = false;
    bool codesSorted = true;

    bool hasLayout = false;
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t leading = 0;
    const uint8_t* advances = nullptr;
    int32_t advanceCount = 0;
};

// Reads a font character (tagFont with its first font information record, or
// tagFont2). False when it is not a font or its bytes are gone.
bool readFont(const CharacterDef& font, FontView& out);

// The outline of a glyph as shape bytes; empty (size 0) when the index is past the font
// or its offset points outside the tag.
ShapeSource glyphShape(const FontView& font, int32_t index);
// True when every glyph outline is empty: a font that names a system family only.
bool fontWithoutOutlines(const FontView& font);

// The glyph of a character code by binary search of the code table; kNoGlyph when it
// is not there.
uint16_t glyphForCode(const FontView& font, uint16_t code);
// The code of a glyph; 0 past the code table.
uint16_t codeOfGlyph(const FontView& font, int32_t index);

// Layout metrics at a size (twips): advance of a glyph (16 bits), ascent and descent.
int32_t glyphAdvance(const FontView& font, int32_t index, int32_t size);
int32_t fontAscent(const FontView& font, int32_t size);
int32_t fontDescent(const FontView& font, int32_t size);

}  // namespace vexa
