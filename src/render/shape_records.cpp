/*
 * Decodes bit-packed shape records one per call: a leading 1 bit starts an edge, a 0 starts a
 * style change whose five flag bits say which fields follow, and zero flags mark the end. Edge
 * deltas accumulate into the reader's current point with wrapping adds, so every record carries
 * absolute twips. Any record whose reading overran the bytes is returned as the end record
 * instead. readStyleBits must run before the first record and again after each new pair of style
 * arrays, since the index widths come from it.
 */
#include "render/shape_records.h"

#include "render/geometry.h"

namespace vexa {

void readStyleBits(ShapeRecordReader& r) {
    r.reader.resetBits();
    r.fillBits = static_cast<int32_t>(r.reader.readUB(4));
    // Each index width is 4 bits, so 0..15 bits.
    r.lineBits = static_cast<int32_t>(r.reader.readUB(4));
}

ShapeRecord readShapeRecord(ShapeRecordReader& r) {
    ShapeRecord rec;
    if (r.pastEnd()) return rec;
    TagReader& in = r.reader;
    if (in.readUB(1)) {
        rec.kind = ShapeRecordKind::edge;
        rec.start = r.current;
        bool straight = in.readUB(1) != 0;
        // Delta width is 2..17 bits: a field of 5 gives 7-bit deltas.
        int32_t n = static_cast<int32_t>(in.readUB(4)) + 2;
        if (straight) {
            int32_t dx = 0, dy = 0;
            // A set general-line bit carries both deltas; otherwise a vertical bit picks a y-only
            // or x-only line.
            if (in.readUB(1)) {
                dx = in.readSB(n);
                dy = in.readSB(n);
            } else if (in.readUB(1)) {
                dy = in.readSB(n);
            } else {
                dx = in.readSB(n);
            }
            r.current = {wrapAdd(r.current.x, dx), wrapAdd(r.current.y, dy)};
            rec.isLine = true;
            // Straight edges still get a control point, the midpoint, so callers can treat every
            // edge as quadratic.
            rec.control = {halfSum(rec.start.x, r.current.x), halfSum(rec.start.y, r.current.y)};
        } else {
            int32_t cdx = in.readSB(n), cdy = in.readSB(n);
            int32_t adx = in.readSB(n), ady = in.readSB(n);
            rec.control = {wrapAdd(r.current.x, cdx), wrapAdd(r.current.y, cdy)};
            r.current = {wrapAdd(rec.control.x, adx), wrapAdd(rec.control.y, ady)};
            rec.isLine = false;
        }
        rec.end = r.current;
        // A truncated edge is not drawn: it turns into the end record.
        if (r.pastEnd()) rec.kind = ShapeRecordKind::end;
        return rec;
    }
    uint32_t flags = in.readUB(5);
    if (flags == 0 || r.pastEnd()) return rec;
    rec.kind = ShapeRecordKind::styleChange;
    rec.flags = flags;
    if (flags & kStyleMove) {
        // Move coordinates have their own 5-bit width.
        int32_t n = static_cast<int32_t>(in.readUB(5));
        int32_t x = in.readSB(n);
        int32_t y = in.readSB(n);
        r.current = {x, y};
    }
    if (flags & kStyleFill0) rec.fill0 = static_cast<int32_t>(in.readUB(r.fillBits));
    if (flags & kStyleFill1) rec.fill1 = static_cast<int32_t>(in.readUB(r.fillBits));
    if (flags & kStyleLine) rec.line = static_cast<int32_t>(in.readUB(r.lineBits));
    if (r.pastEnd()) rec.kind = ShapeRecordKind::end;
    return rec;
}

}  // namespace vexa
