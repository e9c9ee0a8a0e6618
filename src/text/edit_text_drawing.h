// Drawing an edit text field: its background and border, then the lines in view from
// the first visible line, each glyph placed by the layout and moved by hscroll.
#pragma once

#include "render/shape_parser.h"
#include "text/edit_text.h"

namespace vexa {

// Appends the field's edges at params.matrix (its twips to device sub-pixels) under the
// color transform; a mask paint in params makes all of it part of the mask. Lines are
// shown while they fit the text area; a glyph that reaches past its left or right edge
// is left out.
// Later: a clip of the text area that cuts glyphs at its edges, the selection
// highlight and the caret of the focused field.
void buildEditTextEdges(RenderPools& pools, EditText& field, const ShapeBuildParams& params, ShapeEdges& out);

}  // namespace vexa
