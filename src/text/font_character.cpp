/*
 * Reads tagFont and tagFont2 characters into a FontView whose offset table, code table and
 * advances point into the character's bytes. The view covers glyph counts, name, style flags, an
 * optional layout block and whether the code table is sorted. glyphShape slices one glyph's
 * outline from the offset table. glyphForCode maps a character code to a glyph index, by binary
 * search when the codes are sorted and by a walk otherwise. glyphAdvance, fontAscent and
 * fontDescent scale em units to a size. readFont resets the view before it reads anything.
 */
#include "text/font_character.h"

#include "movie/character_dictionary.h"
#include "movie/font_name_table.h"
#include "movie/movie_stream.h"
#include "movie/tag_codes.h"

namespace vexa {

namespace {

// Little-endian: four bytes when wide, two otherwise.
uint32_t readLittle(const uint8_t* p, bool wide) {
    return wide ? p[0] | (p[1] << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24) : p[0] | (p[1] << 8);
}

// The bytes of a stretch recorded from the owner's buffer.
const uint8_t* bytesOf(const CharacterDef& def, const MovieBytes& stretch) {
    // Null when there is no owner, the stretch is absent, or it reaches past the owner's buffer
    // capacity.
    if (!def.owner || !stretch.present()) return nullptr;
    const uint8_t* buffer = def.owner->buffer();
    if (!buffer || stretch.pos < 0 || int64_t{stretch.pos} + stretch.length > def.owner->capacity()) return nullptr;
    return buffer + stretch.pos;
}

void setCodes(FontView& out, const uint8_t* codes, int32_t available, bool wide) {
    out.wideCodes = wide;
    const int32_t width = wide ? 2 : 1;
    // The count is limited both to the whole entries in the bytes and to glyphCount, so glyphCount
    // must be set before this call.
    int32_t count = available > 0 ? available / width : 0;
    if (count > out.glyphCount) count = out.glyphCount;
    out.codes = count > 0 ? codes : nullptr;
    out.codeCount = count;
    for (int32_t i = 1; i < count; ++i) {
        // Checked only after codes and codeCount are set, since codeOfGlyph reads them; the first
        // decrease marks the table unsorted.
        if (codeOfGlyph(out, i - 1) > codeOfGlyph(out, i)) {
            out.codesSorted = false;
            break;
        }
    }
}

// The code table and flags of a tagFont come from its font information record.
void readInfo(const CharacterDef& def, FontView& out) {
    const uint8_t* info = bytesOf(def, def.font.info);
    if (!info) return;
    const int32_t size = def.font.info.length;
    int32_t pos = 0;
    // The first byte is the name length, cut down to the bytes that remain.
    int32_t nameLength = info[pos++];
    if (nameLength > size - pos) nameLength = size - pos;
    out.name = fontNameOf(info + pos, nameLength);
    pos += nameLength;
    if (pos >= size) return;
    uint8_t flags = info[pos++];
    out.bold = (flags & 0x02) != 0;
    out.italic = (flags & 0x04) != 0;
    out.smallText = (flags & 0x20) != 0;
    out.shiftJis = (flags & 0x40) != 0;
    // A tagFontInfo2 record has one more byte after the flags before its codes.
    if (def.font.infoTagCode == tagFontInfo2) ++pos;
    if (pos > size) return;
    setCodes(out, info + pos, size - pos, (flags & 0x01) != 0);
}

void readFont1(const CharacterDef& def, const uint8_t* bytes, int32_t size, FontView& out) {
    out.offsetTable = bytes;
    out.tableBytes = size;
    out.glyphsEnd = size;
    if (size >= 2) {
        // The first offset also gives the size of the offset table; for example, a first offset of
        // 10 means 5 two-byte entries.
        int32_t count = (bytes[0] | (bytes[1] << 8)) / 2;
        if (count * 2 > size) count = size / 2;
        out.glyphCount = count;
    }
    if (def.font.infoSet) readInfo(def, out);
}

void readFont2(const uint8_t* bytes, int32_t size, FontView& out, uint8_t flags) {
    out.bold = (flags & kFontBold) != 0;
    out.italic = (flags & kFontItalic) != 0;
    out.shiftJis = (flags & kFontShiftJis) != 0;
    out.smallText = (flags & kFontSmallText) != 0;
    out.wideOffsets = (flags & kFontWideOffsets) != 0;
    int32_t pos = 0;
    int32_t nameLength = bytes[pos++];
    if (nameLength > size - pos) nameLength = size - pos;
    out.name = fontNameOf(bytes + pos, nameLength);
    pos += nameLength;
    if (size - pos < 2) return;
    int32_t count = bytes[pos] | (bytes[pos + 1] << 8);
    pos += 2;
    out.offsetTable = bytes + pos;
    out.tableBytes = size - pos;
    const int32_t width = out.wideOffsets ? 4 : 2;
    // The table holds one entry per glyph and the code table's offset.
    if (int64_t{count} * width + width > out.tableBytes) count = out.tableBytes / width - 1;
    if (count <= 0) {
        out.glyphCount = 0;
        return;
    }
    out.glyphCount = count;
    // The entry after the last glyph is the code table's offset; it is capped to the table, and
    // the glyph shapes end there.
    uint32_t codeOffset = readLittle(out.offsetTable + count * width, out.wideOffsets);
    if (codeOffset > static_cast<uint32_t>(out.tableBytes)) codeOffset = out.tableBytes;
    out.glyphsEnd = static_cast<int32_t>(codeOffset);
    const int32_t codeWidth = (flags & kFontWideCodes) ? 2 : 1;
    setCodes(out, out.offsetTable + codeOffset, out.tableBytes - static_cast<int32_t>(codeOffset),
             codeWidth == 2);
    if (!(flags & kFontHasLayout)) return;
    // The layout block follows the code table: ascent, descent and signed leading take 6 bytes,
    // then the advances, limited to the whole 2-byte entries present.
    int64_t layout = int64_t{codeOffset} + int64_t{count} * codeWidth;
    if (layout + 6 > out.tableBytes) return;
    const uint8_t* p = out.offsetTable + layout;
    out.hasLayout = true;
    out.ascent = p[0] | (p[1] << 8);
    out.descent = p[2] | (p[3] << 8);
    out.leading = static_cast<int16_t>(p[4] | (p[5] << 8));
    out.advances = p + 6;
    int64_t available = (out.tableBytes - layout - 6) / 2;
    out.advanceCount = static_cast<int32_t>(available < count ? available : count);
}

}  // namespace

bool readFont(const CharacterDef& def, FontView& out) {
    out = FontView();
    if (def.kind != kindFont) return false;
    out.character = &def;
    out.version = def.owner ? def.owner->version : 0;
    // A language code of 0 is read as 1.
    out.languageCode = def.font.languageCode == 0 ? 1 : def.font.languageCode;
    const uint8_t* bytes = def.bytes();
    // No bytes gives an empty view with zero glyphs, which still counts as read.
    if (!bytes) return true;  // a font without glyphs
    if (def.tagCode == tagFont2) readFont2(bytes, def.data.length, out, def.font.fontFlags);
    else readFont1(def, bytes, def.data.length, out);
    return true;
}

ShapeSource glyphShape(const FontView& font, int32_t index) {
    ShapeSource source;
    source.version = font.version;
    if (index < 0 || index >= font.glyphCount || !font.offsetTable) return source;
    const int32_t width = font.wideOffsets ? 4 : 2;
    uint32_t start = readLittle(font.offsetTable + index * width, font.wideOffsets);
    uint32_t end = static_cast<uint32_t>(font.glyphsEnd);
    if (index + 1 < font.glyphCount) {
        uint32_t next = readLittle(font.offsetTable + (index + 1) * width, font.wideOffsets);
        // An entry out of order leaves the glyph to run to the end of the shapes.
        if (next > start && next < end) end = next;
    }
    // An empty or inverted range gives a source with no data.
    if (start >= end) return source;
    source.data = font.offsetTable + start;
    source.size = static_cast<int32_t>(end - start);
    return source;
}

bool fontWithoutOutlines(const FontView& font) {
    for (int32_t i = 0; i < font.glyphCount; ++i) {
        // An empty outline is the index widths and the end record: two bytes at most.
        if (glyphShape(font, i).size > 2) return false;
    }
    return true;
}

uint16_t codeOfGlyph(const FontView& font, int32_t index) {
    if (index < 0 || index >= font.codeCount) return 0;
    return font.wideCodes ? static_cast<uint16_t>(font.codes[index * 2] | (font.codes[index * 2 + 1] << 8))
                          : font.codes[index];
}

uint16_t glyphForCode(const FontView& font, uint16_t code) {
    if (!font.codesSorted) {
        // A table out of order cannot be searched; it is walked instead.
        for (int32_t i = 0; i < font.codeCount; ++i) {
            if (codeOfGlyph(font, i) == code) return static_cast<uint16_t>(i);
        }
        return kNoGlyph;
    }
    // The binary search relies on codes rising in glyph order, which setCodes has checked.
    int32_t low = 0, high = font.codeCount - 1;
    while (low <= high) {
        int32_t middle = (low + high) / 2;
        uint16_t found = codeOfGlyph(font, middle);
        if (found == code) return static_cast<uint16_t>(middle);
        if (found < code) low = middle + 1;
        else high = middle - 1;
    }
    return kNoGlyph;
}

int32_t glyphAdvance(const FontView& font, int32_t index, int32_t size) {
    // A negative size is measured as its magnitude.
    if (size < 0) size = -size;
    if (index < 0 || index >= font.advanceCount) return 0;
    int32_t units = static_cast<int16_t>(font.advances[index * 2] | (font.advances[index * 2 + 1] << 8));
    // The signed em-unit advance is scaled to size, and the result keeps only its low 16 bits.
    int32_t width = static_cast<int32_t>(int64_t{units} * size / kEmUnits) & 0xFFFF;
    // Small text in versions above 6 rounds up to a multiple of 20 twips; for example, 41 becomes
    // 60.
    if (font.version > 6 && font.smallText) width = (width + 19) / 20 * 20;
    return width;
}

int32_t fontAscent(const FontView& font, int32_t size) {
    if (size < 0) size = -size;
    return static_cast<int32_t>(int64_t{font.ascent} * size / kEmUnits);
}

int32_t fontDescent(const FontView& font, int32_t size) {
    if (size < 0) size = -size;
    return static_cast<int32_t>(int64_t{font.descent} * size / kEmUnits);
}

}  // namespace vexa
