/*
 * Reads the records of a static text character from its tag bytes. open reads the text matrix and
 * the two bit widths. nextRecord reads each record's flag byte and only the style fields it names,
 * into a state that keeps earlier values. nextGlyph reads packed glyph entries of the current
 * record, so open, then nextRecord, must come before it. prepareText runs the same walk once and
 * stores every record with an absolute pen position for each glyph.
 */
#include "text/text_records.h"

#include "movie/character_dictionary.h"
#include "movie/movie_stream.h"
#include "movie/tag_codes.h"
#include "render/geometry.h"

namespace vexa {

namespace {
// Bits of a record's flag byte that say which style fields follow it, read in the order font,
// color, x, y, height.
constexpr uint8_t kRecordHasFont = 0x08;
constexpr uint8_t kRecordHasColor = 0x04;
constexpr uint8_t kRecordHasY = 0x02;
constexpr uint8_t kRecordHasX = 0x01;
}  // namespace

bool TextRecordReader::open(const CharacterDef& text) {
    const uint8_t* bytes = text.bytes();
    if (!bytes) return false;
    reader = TagReader(bytes, text.data.length, text.owner ? text.owner->version : 0);
    textMatrix = reader.readMatrix();
    glyphBits = reader.readU8();
    advanceBits = reader.readU8();
    // Colors carry alpha only for the tagText2 code; other tags read three-channel colors.
    rgba = text.tagCode == tagText2;
    state = TextRecordState();
    glyphsLeft = 0;
    // Widths over 32 cannot fit the 32-bit glyph fields, so they are refused. A position past size
    // means the header ran off the data.
    return glyphBits <= 32 && advanceBits <= 32 && reader.pos <= reader.size;
}

bool TextRecordReader::nextRecord() {
    // Skips what is left of the previous record; records end on a byte boundary.
    GlyphEntry skipped;
    // Draining the glyphs a caller left unread keeps the bit position right. resetBits then drops
    // the partly read byte, since each record starts on a byte boundary.
    while (nextGlyph(skipped)) {
    }
    reader.resetBits();
    if (reader.pos >= reader.size) return false;
    uint8_t flags = reader.readU8();
    // A zero flag byte is the end record.
    if (flags == 0) return false;
    state.fontChanged = (flags & kRecordHasFont) != 0;
    state.colorChanged = (flags & kRecordHasColor) != 0;
    if (state.fontChanged) {
        state.fontId = reader.readU16();
        state.hasFont = true;
    }
    if (state.colorChanged) state.color = rgba ? reader.readPackedRGBA() : reader.readPackedRGB();
    if (flags & kRecordHasX) state.x = reader.readS16();
    if (flags & kRecordHasY) state.y = reader.readS16();
    // The height is present only with a font change, so otherwise it stays as the last font record
    // set it.
    if (state.fontChanged) state.height = reader.readU16();
    state.glyphCount = reader.readU8();
    glyphsLeft = state.glyphCount;
    // A record with zero glyphs still returns true. glyphsLeft is set before the bounds check, but
    // nextGlyph stops on its own once reads run past the end.
    return reader.pos <= reader.size;
}

bool TextRecordReader::nextGlyph(GlyphEntry& glyph) {
    if (glyphsLeft <= 0) return false;
    --glyphsLeft;
    glyph.index = reader.readUB(glyphBits);
    glyph.advance = reader.readSB(advanceBits);
    // A read past the data ends the record at once, so later calls return false instead of reading
    // on.
    if (reader.pos > reader.size) {
        glyphsLeft = 0;
        return false;
    }
    return true;
}

bool prepareText(const CharacterDef& text, PreparedText& out) {
    out.records.clear();
    out.glyphs.clear();
    TextRecordReader records;
    if (!records.open(text)) return false;
    out.textMatrix = records.textMatrix;
    while (records.nextRecord()) {
        const TextRecordState& state = records.state;
        PreparedRecord record;
        record.fontChanged = state.fontChanged;
        record.hasFont = state.hasFont;
        record.fontId = state.fontId;
        record.height = state.height;
        record.color = state.color;
        record.y = state.y;
        record.firstGlyph = static_cast<uint32_t>(out.glyphs.size());
        int32_t x = state.x;
        GlyphEntry glyph;
        while (records.nextGlyph(glyph)) {
            out.glyphs.push_back({glyph.index, x});
            // Each glyph's x is the pen before its advance. For example, starting at 100 with
            // advances of 50 and 60 gives x values of 100 and 150, and the pen ends at 210.
            x = wrapAdd(x, glyph.advance);
        }
        record.glyphCount = static_cast<uint32_t>(out.glyphs.size()) - record.firstGlyph;
        out.records.push_back(record);
        // The next record starts where this one's pen stopped unless it moves it.
        records.state.x = x;
    }
    return true;
}

}  // namespace vexa
