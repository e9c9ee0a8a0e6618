/*
 * Turns font and static-text descriptions into the byte bodies of their tags, writing through a
 * BitWriter. Glyph outlines come from ShapeRecords, and rectangles and matrices come from the
 * record writers. font2Body puts everything in one body: header, offset table, outlines, codes and
 * an optional layout block. font1Body and fontInfoBody split outlines and codes across two bodies.
 * textBody writes style records followed by bit-packed glyph entries. Each function returns a new
 * vector and keeps no state between calls.
 */
#include "support/font_writer.h"

#include "support/bit_writer.h"
#include "support/record_writer.h"
#include "support/shape_writer.h"

namespace vexa::test {

// One fill index bit and no line bits are enough to select fill 1. The style change moves to the
// first corner, and four edges close the outline back there. For example, (0,0,10,20) gives edges
// to (10,0), (10,20), (0,20) and (0,0).
std::vector<uint8_t> rectangleGlyph(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    ShapeRecords records(1, 0);
    StyleChange select;
    select.moveTo = Point{x0, y0};
    select.fill1 = 1;
    records.change(select);
    records.lineTo(x1, y0).lineTo(x1, y1).lineTo(x0, y1).lineTo(x0, y0);
    return records.bytes();
}

// Holds only the width byte (1 and 0) and the end record.
std::vector<uint8_t> emptyGlyph() { return ShapeRecords(1, 0).bytes(); }

namespace {
void putOffset(BitWriter& out, uint32_t value, bool wide) {
    if (wide) out.u32(value);
    else out.u16(value);
}
}  // namespace

std::vector<uint8_t> font2Body(const Font2& font) {
    BitWriter out;
    // Clears bits 0x08 and 0x04 from the caller's flags so that only the two booleans set them.
    // For example, flags 0x8C with both booleans false becomes 0x80.
    uint8_t flags = font.flags & ~0x0C;
    if (font.wideOffsets) flags |= 0x08;
    if (font.wideCodes) flags |= 0x04;
    out.u16(font.id).u8(flags).u8(font.language).u8(static_cast<uint32_t>(font.name.size()));
    for (char c : font.name) out.u8(static_cast<uint8_t>(c));
    const size_t count = font.glyphs.size();
    out.u16(static_cast<uint32_t>(count));
    const uint32_t width = font.wideOffsets ? 4 : 2;
    // The first glyph starts right after the table, which has one entry per glyph plus one more.
    // With 3 glyphs and narrow offsets that is (3+1)*2 = 8, and each later entry adds the sizes of
    // the outlines before it.
    uint32_t offset = static_cast<uint32_t>((count + 1) * width);
    for (const GlyphDef& g : font.glyphs) {
        putOffset(out, offset, font.wideOffsets);
        offset += static_cast<uint32_t>(g.outline.size());
    }
    // The extra entry points just past the last outline, which is where the code table begins.
    putOffset(out, offset, font.wideOffsets);
    for (const GlyphDef& g : font.glyphs) out.bytes(g.outline);
    for (const GlyphDef& g : font.glyphs) {
        if (font.wideCodes) out.u16(g.code);
        else out.u8(g.code);
    }
    // The layout block is written only when bit 0x80 survives in the adjusted flags, as it does
    // with the default Font2 flags. It holds one zero bounds rect per glyph and a kerning count of
    // 0.
    if (flags & 0x80) {
        out.u16(static_cast<uint16_t>(font.ascent)).u16(static_cast<uint16_t>(font.descent));
        out.u16(static_cast<uint16_t>(font.leading));
        for (const GlyphDef& g : font.glyphs) out.u16(static_cast<uint16_t>(g.advance));
        for (size_t i = 0; i < count; ++i) writeRect(out, Rect{0, 0, 0, 0});
        out.u16(0);  // no kerning
    }
    return out.data();
}

// This offset table has no glyph count and always uses u16 entries. For two outlines of 5 and 7
// bytes, the entries are 4 and 9.
std::vector<uint8_t> font1Body(uint16_t id, const std::vector<std::vector<uint8_t>>& outlines) {
    BitWriter out;
    out.u16(id);
    uint32_t offset = static_cast<uint32_t>(outlines.size() * 2);
    for (const auto& outline : outlines) {
        out.u16(offset);
        offset += static_cast<uint32_t>(outline.size());
    }
    for (const auto& outline : outlines) out.bytes(outline);
    return out.data();
}

std::vector<uint8_t> fontInfoBody(uint16_t fontId, const std::string& name, uint8_t flags,
                                  const std::vector<uint16_t>& codes, std::optional<uint8_t> language) {
    BitWriter out;
    out.u16(fontId).u8(static_cast<uint32_t>(name.size()));
    for (char c : name) out.u8(static_cast<uint8_t>(c));
    out.u8(flags);
    if (language) out.u8(*language);
    // Codes are one byte each unless bit 0x01 of flags is set.
    for (uint16_t code : codes) {
        if (flags & 0x01) out.u16(code);
        else out.u8(code);
    }
    return out.data();
}

std::vector<uint8_t> textBody(const StaticText& text) {
    BitWriter out;
    out.u16(text.id);
    writeRect(out, text.bounds);
    writeMatrix(out, text.matrix);
    out.u8(static_cast<uint32_t>(text.glyphBits)).u8(static_cast<uint32_t>(text.advanceBits));
    for (const TextRecord& r : text.records) {
        // Bit 0x80 marks a style record. Each present optional field sets its bit, and the fields
        // are written in the order font, color, x, y, then height.
        uint8_t flags = 0x80 | (r.fontId ? 0x08 : 0) | (r.color ? 0x04 : 0) | (r.y ? 0x02 : 0) | (r.x ? 0x01 : 0);
        out.u8(flags);
        if (r.fontId) out.u16(*r.fontId);
        if (r.color) {
            out.u8(redOf(*r.color)).u8(greenOf(*r.color)).u8(blueOf(*r.color));
            // The alpha byte follows only in the rgba (tagText2) form.
            if (text.rgba) out.u8(alphaOf(*r.color));
        }
        if (r.x) out.u16(static_cast<uint16_t>(*r.x));
        if (r.y) out.u16(static_cast<uint16_t>(*r.y));
        if (r.fontId) out.u16(r.height);
        out.u8(static_cast<uint32_t>(r.glyphs.size()));
        for (const auto& [index, advance] : r.glyphs) {
            // Each entry is an unsigned index of glyphBits bits and a signed advance of
            // advanceBits bits. flushBits then pads each record to a whole byte.
            out.ub(index, text.glyphBits);
            out.sb(advance, text.advanceBits);
        }
        out.flushBits();
    }
    // A zero byte ends the record list.
    out.u8(0);
    return out.data();
}

}  // namespace vexa::test
