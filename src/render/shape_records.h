// Reads shape records one at a time: edges (straight or curved, as absolute twips) and
// style changes (move, fill and line selections, new styles).
#pragma once

#include <cstdint>

#include "base/tag_reader.h"
#include "base/geometry_types.h"

namespace vexa {

enum class ShapeRecordKind : uint8_t { end, edge, styleChange };

// Style change flag bits, in the order their fields follow.
constexpr uint32_t kStyleMove = 1;
constexpr uint32_t kStyleFill0 = 2;
constexpr uint32_t kStyleFill1 = 4;
constexpr uint32_t kStyleLine = 8;
constexpr uint32_t kStyleNewStyles = 16;

struct ShapeRecord {
    ShapeRecordKind kind = ShapeRecordKind::end;
    // Edge: start, control and end in twips; a straight edge has no control point.
    bool isLine = true;
    Point start, control, end;
    // Style change: flags and the indexes they carry.
    uint32_t flags = 0;
    int32_t fill0 = 0, fill1 = 0, line = 0;
};

struct ShapeRecordReader {
    TagReader reader;
    int32_t fillBits = 0;
    int32_t lineBits = 0;
    Point current;  // twips

    // True once a read went past the end of the bytes.
    bool pastEnd() const { return reader.pos > reader.size; }
};

// The fill and line index widths that follow every style array pair.
void readStyleBits(ShapeRecordReader& r);
// The next record; past the end of the bytes everything reads as the end record. A
// style change with kStyleNewStyles stops before the style arrays: the caller reads them
// and then readStyleBits.
ShapeRecord readShapeRecord(ShapeRecordReader& r);

}  // namespace vexa
