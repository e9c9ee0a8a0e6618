/*
 * Reads a glyph outline from an installed face through callback sinks, scales each point to the
 * 1024-unit em square with y turned downward, and keeps the points as pieces. The same pieces are
 * then written as shape records filled with style 1, and the advance is scaled the same way.
 */
#include "support/system_glyphs.h"

#include "platform/system_fonts.h"
#include "support/shape_writer.h"

namespace vexa::test {

namespace {

struct OutlineScale {
    std::vector<OutlinePiece>* pieces;
    int32_t unitsPerEm;
    // Integer scaling that truncates toward zero: with 2048 units per em, 1000 becomes 500.
    int32_t em(int32_t v) const { return v * 1024 / unitsPerEm; }
};

void sinkMove(void* context, int32_t x, int32_t y) {
    auto& s = *static_cast<OutlineScale*>(context);
    // Font y grows upward, so each y is negated for the y-down em square; move and line pieces
    // leave the control point at 0.
    s.pieces->push_back({OutlinePiece::move, 0, 0, s.em(x), -s.em(y)});
}
void sinkLine(void* context, int32_t x, int32_t y) {
    auto& s = *static_cast<OutlineScale*>(context);
    s.pieces->push_back({OutlinePiece::line, 0, 0, s.em(x), -s.em(y)});
}
void sinkQuad(void* context, int32_t cx, int32_t cy, int32_t x, int32_t y) {
    auto& s = *static_cast<OutlineScale*>(context);
    s.pieces->push_back({OutlinePiece::quad, s.em(cx), -s.em(cy), s.em(x), -s.em(y)});
}

std::vector<uint8_t> outlineRecords(const std::vector<OutlinePiece>& pieces) {
    if (pieces.empty()) return emptyGlyph();
    // One fill-index bit holds fill index 1; no line styles are used, so the line index width is
    // 0.
    ShapeRecords records(1, 0);
    bool first = true;
    for (const OutlinePiece& p : pieces) {
        if (p.kind == OutlinePiece::move) {
            StyleChange change;
            change.moveTo = Point{p.x, p.y};
            // Only the first move selects fill 1; that selection stays in effect for every later
            // contour, whose moves only move.
            if (first) change.fill1 = 1;
            first = false;
            records.change(change);
        } else if (p.kind == OutlinePiece::line) {
            records.lineTo(p.x, p.y);
        } else {
            records.curveTo(p.cx, p.cy, p.x, p.y);
        }
    }
    return records.bytes();
}

}  // namespace

SystemGlyph systemGlyph(const std::string& family, uint16_t code) {
    SystemGlyph glyph;
    SystemFace* face = systemFace(family, false, false);
    const int32_t unitsPerEm = systemFaceMetrics(face).unitsPerEm;
    // The sinks append into glyph.pieces during systemOutline, so scale must outlive that call and
    // the records are built only after it.
    OutlineScale scale{&glyph.pieces, unitsPerEm};
    systemOutline(face, code, OutlineSink{sinkMove, sinkLine, sinkQuad, &scale});
    glyph.def.outline = outlineRecords(glyph.pieces);
    glyph.def.code = code;
    glyph.def.advance = static_cast<int16_t>(systemAdvance(face, code) * 1024 / unitsPerEm);
    return glyph;
}

}  // namespace vexa::test
