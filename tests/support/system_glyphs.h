// Glyphs of an installed family as embedded glyphs: the outline scaled to the 1024-unit
// em square (y down) as contour pieces and as shape records, and the advance.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/font_writer.h"

namespace vexa::test {

struct OutlinePiece {
    enum Kind { move, line, quad } kind;
    int32_t cx, cy, x, y;  // em units, y down; the control point of quadratic pieces
};

struct SystemGlyph {
    std::vector<OutlinePiece> pieces;
    GlyphDef def;  // fill style 1 inside every contour
};

// The glyph of a character in the installed face that best matches family; no pieces
// and an empty outline when the face lacks it.
SystemGlyph systemGlyph(const std::string& family, uint16_t code);

}  // namespace vexa::test
