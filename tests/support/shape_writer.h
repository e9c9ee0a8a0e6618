// Writes shape definition bytes: fill and line style arrays (plain and morph forms) and
// shape records (moves, style selections, straight and curved edges in absolute twips).
// The results are the bytes a shape tag holds after its bounds, a glyph's outline, or a
// morph shape's body after its two bounds.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/geometry_types.h"
#include "support/bit_writer.h"

namespace vexa::test {

struct GradientStop {
    uint8_t ratio = 0;
    PackedRGBA color = 0;
};

struct FillStyle {
    uint8_t type = 0x00;  // 0 solid, 0x10 linear, 0x12 radial, 0x40..0x43 bitmap
    PackedRGBA color = packRGBA(0, 0, 0);
    Matrix matrix;
    std::vector<GradientStop> stops;
    uint16_t bitmapId = 0;
};

struct LineStyle {
    uint16_t width = 20;  // twips
    PackedRGBA color = packRGBA(0, 0, 0);
};

FillStyle solidFill(PackedRGBA color);
FillStyle gradientFill(uint8_t type, const Matrix& matrix, std::vector<GradientStop> stops);
FillStyle bitmapFill(uint16_t bitmapId, const Matrix& matrix, uint8_t type = 0x41);

// One style change record; unset fields are not written.
struct StyleChange {
    std::optional<Point> moveTo;
    std::optional<int32_t> fill0;
    std::optional<int32_t> fill1;
    std::optional<int32_t> line;
};

// A stream of shape records starting with the index widths, ending with the end record.
class ShapeRecords {
public:
    ShapeRecords(int fillBits, int lineBits);

    ShapeRecords& change(const StyleChange& change);
    ShapeRecords& moveTo(int32_t x, int32_t y);
    // Straight and curved edges to absolute twips.
    ShapeRecords& lineTo(int32_t x, int32_t y);
    ShapeRecords& curveTo(int32_t cx, int32_t cy, int32_t x, int32_t y);
    // A closed rectangle as four straight edges, starting with a move.
    ShapeRecords& rectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    // A style change with new style arrays (plain form); later indexes use the new widths.
    ShapeRecords& newStyles(const std::vector<FillStyle>& fills, const std::vector<LineStyle>& lines, bool rgba,
                            std::optional<StyleChange> selections = std::nullopt);
    // Raw bits, for malformed records.
    ShapeRecords& rawBits(uint32_t value, int n);

    Point current() const { return current_; }
    // The records with the end record (and without it when endRecord is false).
    std::vector<uint8_t> bytes(bool endRecord = true) const;

private:
    BitWriter out_;
    int fillBits_;
    int lineBits_;
    Point current_;
};

// Index widths that hold the style counts.
int indexBitsFor(size_t count);

// Style arrays in plain form; counts of 255 and above, or with extended set, use the
// 255-then-u16 form.
std::vector<uint8_t> styleArrays(const std::vector<FillStyle>& fills, const std::vector<LineStyle>& lines, bool rgba,
                                 bool extendedCounts = false);

// The body of a plain shape (tag code decides RGB or RGBA): style arrays then records.
std::vector<uint8_t> shapeBody(int tagCode, const std::vector<FillStyle>& fills, const std::vector<LineStyle>& lines,
                               const ShapeRecords& records);

// Morph shape body: the end-shape offset, style arrays of start/end pairs, start records,
// end records.
struct MorphFill {
    FillStyle start;
    FillStyle end;
};
struct MorphLine {
    LineStyle start;
    LineStyle end;
};
std::vector<uint8_t> morphBody(const std::vector<MorphFill>& fills, const std::vector<MorphLine>& lines,
                               const ShapeRecords& startRecords, const ShapeRecords& endRecords);

}  // namespace vexa::test
