// Where the pointer meets a field's text: the line and character index under a point,
// where the caret of an index is drawn, and the word around an index.
#pragma once

#include <cstdint>

#include "base/geometry_types.h"
#include "text/edit_text.h"

namespace vexa {

struct FieldFont;

// The line an index is shown on: the last line that starts at or before it (0 without
// lines).
int32_t lineOfIndex(const EditText& field, int32_t index);
// The character index nearest a point in the field's own space (twips): the line under
// the point (the first or last line above or below the text), then the boundary between
// characters closest to the point's x. The field is laid out first.
int32_t indexAtPoint(EditText& field, Point point);
// The caret of index as a rectangle in the field's own space: one pixel wide at the
// index's x, from its line's top to its bottom, clamped into the text area. Empty when
// there is no text area.
Rect caretRectangle(EditText& field, FieldFont& font, int32_t index);
// The word around index: from after the previous word end to the next word end, leaving
// out a final space, hyphen or line end. An index right after a word (before a space,
// hyphen or line end, or at the end of the text) takes that word.
void wordAround(const EditText& field, int32_t index, int32_t& begin, int32_t& end);

}  // namespace vexa
