/*
 * Encodes shape, morph-shape and style data as bit-packed records. The FillStyle helpers build
 * style values, and styleArrays writes the fill and line arrays. ShapeRecords collects edge and
 * style-change records in its own BitWriter, tracking the pen position and the fill and line index
 * widths in force. shapeBody and morphBody join style arrays and record bytes into tag bodies.
 * Edges are stored as deltas from the tracked pen position, so records must be added in drawing
 * order, and newStyles changes the index widths used by the records that follow it.
 */
#include "support/shape_writer.h"

#include <algorithm>

#include "support/record_writer.h"

namespace vexa::test {

namespace {

// Returns 0 for an empty list.
int widest(std::initializer_list<int32_t> values) {
    int bits = 0;
    for (int32_t v : values) bits = std::max(bits, signedBitsFor(v));
    return bits;
}

void writeColor(BitWriter& out, PackedRGBA c, bool rgba) {
    if (rgba) writeRGBA(out, redOf(c), greenOf(c), blueOf(c), alphaOf(c));
    else writeRGB(out, redOf(c), greenOf(c), blueOf(c));
}

// A count of 255 or more, or any count when extended is set, is written as the escape byte 255
// followed by a u16. For example, 300 becomes 255 then 300.
void writeCount(BitWriter& out, size_t count, bool extended) {
    if (extended || count >= 255) out.u8(255).u16(static_cast<uint32_t>(count));
    else out.u8(static_cast<uint32_t>(count));
}

// Bit 0x10 is tested first and writes a matrix, a stop count and the stops. Bit 0x40 writes a
// bitmap id and a matrix. Any other type writes one color. A type with both bits set takes the
// first path.
void writeFill(BitWriter& out, const FillStyle& f, bool rgba) {
    out.u8(f.type);
    if (f.type & 0x10) {
        writeMatrix(out, f.matrix);
        out.u8(static_cast<uint32_t>(f.stops.size()));
        for (const GradientStop& s : f.stops) {
            out.u8(s.ratio);
            writeColor(out, s.color, rgba);
        }
    } else if (f.type & 0x40) {
        out.u16(f.bitmapId);
        writeMatrix(out, f.matrix);
    } else {
        writeColor(out, f.color, rgba);
    }
}

// Start and end values share one record, and the type is taken from the start style. Colors are
// always written with alpha.
void writeMorphFill(BitWriter& out, const MorphFill& f) {
    out.u8(f.start.type);
    if (f.start.type & 0x10) {
        writeMatrix(out, f.start.matrix);
        writeMatrix(out, f.end.matrix);
        out.u8(static_cast<uint32_t>(f.start.stops.size()));
        for (size_t i = 0; i < f.start.stops.size(); ++i) {
            // When the end style has fewer stops, the start stop is repeated, so the stop count
            // always follows the start style.
            GradientStop end = i < f.end.stops.size() ? f.end.stops[i] : f.start.stops[i];
            out.u8(f.start.stops[i].ratio);
            writeColor(out, f.start.stops[i].color, true);
            out.u8(end.ratio);
            writeColor(out, end.color, true);
        }
    } else if (f.start.type & 0x40) {
        out.u16(f.start.bitmapId);
        writeMatrix(out, f.start.matrix);
        writeMatrix(out, f.end.matrix);
    } else {
        writeColor(out, f.start.color, true);
        writeColor(out, f.end.color, true);
    }
}

}  // namespace

FillStyle solidFill(PackedRGBA color) {
    FillStyle f;
    f.color = color;
    return f;
}

FillStyle gradientFill(uint8_t type, const Matrix& matrix, std::vector<GradientStop> stops) {
    FillStyle f;
    f.type = type;
    f.matrix = matrix;
    f.stops = std::move(stops);
    return f;
}

FillStyle bitmapFill(uint16_t bitmapId, const Matrix& matrix, uint8_t type) {
    FillStyle f;
    f.type = type;
    f.matrix = matrix;
    f.bitmapId = bitmapId;
    return f;
}

// Gives the unsigned width of the count itself. For example, 3 styles give 2 bits.
int indexBitsFor(size_t count) { return unsignedBitsFor(static_cast<uint32_t>(count)); }

// The fill-width and line-width nibbles go first and make up the first byte of the records.
ShapeRecords::ShapeRecords(int fillBits, int lineBits) : fillBits_(fillBits), lineBits_(lineBits) {
    out_.ub(static_cast<uint32_t>(fillBits), 4).ub(static_cast<uint32_t>(lineBits), 4);
}

ShapeRecords& ShapeRecords::change(const StyleChange& c) {
    uint32_t flags = (c.moveTo ? 1u : 0u) | (c.fill0 ? 2u : 0u) | (c.fill1 ? 4u : 0u) | (c.line ? 8u : 0u);
    out_.ub(0, 1).ub(flags, 5);
    if (c.moveTo) {
        // moveTo is absolute, with its own 5-bit width field, and it also resets the pen used for
        // later deltas.
        int bits = widest({c.moveTo->x, c.moveTo->y});
        out_.ub(static_cast<uint32_t>(bits), 5).sb(c.moveTo->x, bits).sb(c.moveTo->y, bits);
        current_ = *c.moveTo;
    }
    if (c.fill0) out_.ub(static_cast<uint32_t>(*c.fill0), fillBits_);
    if (c.fill1) out_.ub(static_cast<uint32_t>(*c.fill1), fillBits_);
    if (c.line) out_.ub(static_cast<uint32_t>(*c.line), lineBits_);
    return *this;
}

ShapeRecords& ShapeRecords::moveTo(int32_t x, int32_t y) {
    StyleChange c;
    c.moveTo = Point{x, y};
    return change(c);
}

ShapeRecords& ShapeRecords::lineTo(int32_t x, int32_t y) {
    int32_t dx = x - current_.x, dy = y - current_.y;
    // The width is stored as bits minus 2 in 4 bits, so it is at least 2. For example, dx=100 and
    // dy=0 need 8 bits, giving the nibble 6, then the two horizontal bits 0 and 0, then 100 in 8
    // bits.
    int bits = std::max(widest({dx, dy}), 2);
    out_.ub(1, 1).ub(1, 1).ub(static_cast<uint32_t>(bits - 2), 4);
    // A general line writes both deltas, a vertical line writes only dy, and anything else writes
    // only dx. A zero-length line therefore comes out as a horizontal line of 0.
    if (dx != 0 && dy != 0) {
        out_.ub(1, 1).sb(dx, bits).sb(dy, bits);
    } else if (dx == 0) {
        out_.ub(0, 1).ub(1, 1).sb(dy, bits);
    } else {
        out_.ub(0, 1).ub(0, 1).sb(dx, bits);
    }
    current_ = {x, y};
    return *this;
}

ShapeRecords& ShapeRecords::curveTo(int32_t cx, int32_t cy, int32_t x, int32_t y) {
    // The control point is a delta from the pen, and the anchor is a delta from the control point.
    // From (0,0) with control (10,0) to (10,10), the deltas are 10, 0, 0, 10.
    int32_t cdx = cx - current_.x, cdy = cy - current_.y;
    int32_t adx = x - cx, ady = y - cy;
    int bits = std::max(widest({cdx, cdy, adx, ady}), 2);
    out_.ub(1, 1).ub(0, 1).ub(static_cast<uint32_t>(bits - 2), 4);
    out_.sb(cdx, bits).sb(cdy, bits).sb(adx, bits).sb(ady, bits);
    current_ = {x, y};
    return *this;
}

// moveTo writes a style change carrying only a move.
ShapeRecords& ShapeRecords::rectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    moveTo(x0, y0);
    return lineTo(x1, y0).lineTo(x1, y1).lineTo(x0, y1).lineTo(x0, y0);
}

ShapeRecords& ShapeRecords::newStyles(const std::vector<FillStyle>& fills, const std::vector<LineStyle>& lines,
                                      bool rgba, std::optional<StyleChange> selections) {
    StyleChange c = selections.value_or(StyleChange{});
    // Flag 16 announces new style arrays inside this record.
    uint32_t flags = 16u | (c.moveTo ? 1u : 0u) | (c.fill0 ? 2u : 0u) | (c.fill1 ? 4u : 0u) | (c.line ? 8u : 0u);
    int newFillBits = indexBitsFor(fills.size());
    int newLineBits = indexBitsFor(lines.size());
    out_.ub(0, 1).ub(flags, 5);
    if (c.moveTo) {
        int bits = widest({c.moveTo->x, c.moveTo->y});
        out_.ub(static_cast<uint32_t>(bits), 5).sb(c.moveTo->x, bits).sb(c.moveTo->y, bits);
        current_ = *c.moveTo;
    }
    // The selections of this record are read with the widths in force before it.
    if (c.fill0) out_.ub(static_cast<uint32_t>(*c.fill0), fillBits_);
    if (c.fill1) out_.ub(static_cast<uint32_t>(*c.fill1), fillBits_);
    if (c.line) out_.ub(static_cast<uint32_t>(*c.line), lineBits_);
    out_.bytes(styleArrays(fills, lines, rgba));
    // From here on, change and newStyles write indices with widths based on the new array sizes,
    // and the new widths are also written as two nibbles after the arrays.
    fillBits_ = newFillBits;
    lineBits_ = newLineBits;
    out_.ub(static_cast<uint32_t>(fillBits_), 4).ub(static_cast<uint32_t>(lineBits_), 4);
    return *this;
}

ShapeRecords& ShapeRecords::rawBits(uint32_t value, int n) {
    out_.ub(value, n);
    return *this;
}

std::vector<uint8_t> ShapeRecords::bytes(bool endRecord) const {
    // The end record (six zero bits) is added to a copy, so the same ShapeRecords can be read
    // again or extended.
    BitWriter copy = out_;
    if (endRecord) copy.ub(0, 6);
    return copy.data();
}

std::vector<uint8_t> styleArrays(const std::vector<FillStyle>& fills, const std::vector<LineStyle>& lines, bool rgba,
                                 bool extendedCounts) {
    BitWriter out;
    writeCount(out, fills.size(), extendedCounts);
    for (const FillStyle& f : fills) writeFill(out, f, rgba);
    writeCount(out, lines.size(), extendedCounts);
    for (const LineStyle& l : lines) {
        out.u16(l.width);
        writeColor(out, l.color, rgba);
    }
    return out.data();
}

std::vector<uint8_t> shapeBody(int tagCode, const std::vector<FillStyle>& fills, const std::vector<LineStyle>& lines,
                               const ShapeRecords& records) {
    // Colors carry alpha only for tag code 32; other codes write RGB.
    std::vector<uint8_t> body = styleArrays(fills, lines, tagCode == 32);
    std::vector<uint8_t> tail = records.bytes();
    body.insert(body.end(), tail.begin(), tail.end());
    return body;
}

std::vector<uint8_t> morphBody(const std::vector<MorphFill>& fills, const std::vector<MorphLine>& lines,
                               const ShapeRecords& startRecords, const ShapeRecords& endRecords) {
    BitWriter styles;
    writeCount(styles, fills.size(), false);
    for (const MorphFill& f : fills) writeMorphFill(styles, f);
    writeCount(styles, lines.size(), false);
    for (const MorphLine& l : lines) {
        styles.u16(l.start.width).u16(l.end.width);
        writeColor(styles, l.start.color, true);
        writeColor(styles, l.end.color, true);
    }
    std::vector<uint8_t> start = styles.data();
    std::vector<uint8_t> startRecordBytes = startRecords.bytes();
    start.insert(start.end(), startRecordBytes.begin(), startRecordBytes.end());
    BitWriter out;
    // The u32 counts the styles plus the start records, which lets a reader skip to the end
    // records. The end records follow with no style arrays of their own.
    out.u32(static_cast<uint32_t>(start.size()));
    out.bytes(start);
    out.bytes(endRecords.bytes());
    return out.data();
}

}  // namespace vexa::test
