// The records of a static text character read in order: the text matrix and bit widths
// first, then each text record's style changes (carried over when absent) and its glyph
// entries. Reading stops at the end record or at the end of the tag.
#pragma once

#include <cstdint>
#include <vector>

#include "base/geometry_types.h"
#include "base/tag_reader.h"

namespace vexa {

struct CharacterDef;

struct TextRecordState {
    bool hasFont = false;
    uint16_t fontId = 0;
    PackedRGBA color = packRGBA(0, 0, 0);
    int32_t x = 0;
    int32_t y = 0;
    int32_t height = 0;
    bool fontChanged = false;   // this record named a font
    bool colorChanged = false;  // this record gave a color
    int32_t glyphCount = 0;     // glyph entries of this record
};

struct GlyphEntry {
    uint32_t index = 0;
    int32_t advance = 0;
};

struct TextRecordReader {
    TagReader reader;
    Matrix textMatrix;
    int32_t glyphBits = 0;
    int32_t advanceBits = 0;
    bool rgba = false;
    TextRecordState state;
    int32_t glyphsLeft = 0;

    // Reads the matrix and bit widths of a static text character; false when it has no
    // bytes or its bit widths cannot be read.
    bool open(const CharacterDef& text);
    // The next record's changes into state; false at the end record or the tag's end.
    bool nextRecord();
    // The next glyph entry of the current record; false when the record has no more.
    bool nextGlyph(GlyphEntry& glyph);
};

// The records of a static text read once, for drawing it again without reading bits:
// each record's style as the reader leaves it (changes carried over) and its glyphs
// with the pen position each starts at.
struct PreparedGlyph {
    uint32_t index = 0;
    int32_t x = 0;
};

struct PreparedRecord {
    bool fontChanged = false;
    bool hasFont = false;
    uint16_t fontId = 0;
    int32_t height = 0;
    PackedRGBA color = 0;
    int32_t y = 0;
    uint32_t firstGlyph = 0;  // in PreparedText::glyphs
    uint32_t glyphCount = 0;
};

struct PreparedText {
    Matrix textMatrix;
    std::vector<PreparedRecord> records;
    std::vector<PreparedGlyph> glyphs;
};

// Reads every record of a static text character; false when it cannot be opened.
bool prepareText(const CharacterDef& text, PreparedText& out);

}  // namespace vexa
