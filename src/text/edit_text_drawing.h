// Drawing an edit text field: its background and border, then the lines in view from
// the first visible line, each glyph placed by the layout and moved by hscroll, the
// selection highlight, underlines and the caret.
#pragma once

#include "render/shape_parser.h"
#include "text/edit_text.h"

namespace vexa {

// Appends the field's edges at params.matrix (its twips to device sub-pixels) under the
// color transform; a mask paint in params makes all of it part of the mask. Lines are
// shown while they fit the text area; glyphs are cut at its left and right edges. The
// selection is white text on a black highlight; the caret is drawn when caretShown.
void buildEditTextEdges(RenderPools& pools, EditText& field, const ShapeBuildParams& params, ShapeEdges& out);

}  // namespace vexa
