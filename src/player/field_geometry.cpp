/*
 * Applies script changes to a text field instance. fieldChanged marks the layout stale, lays the
 * field out again and flags the instance for redraw. resizeField moves the right or bottom edge of
 * the field's bounds and text area, then goes through fieldChanged.
 */
#include "player/field_geometry.h"

#include <algorithm>
#include <cmath>

#include "movie/display_object.h"
#include "player/clip_geometry.h"
#include "text/edit_text.h"
#include "text/edit_text_layout.h"

namespace vexa {

void fieldChanged(DisplayObject& node) {
    EditText* field = static_cast<EditText*>(node.editText);
    if (!field) return;
    field->layoutValid = false;
    layoutEditText(*field);
    node.dirty = 1;
}

bool resizeField(DisplayObject& node, bool height, double twips) {
    EditText* field = editTextOf(node);
    if (!field) return false;
    // A NaN or negative size changes nothing but still reports true, since the instance does have
    // a field.
    if (std::isnan(twips) || twips < 0) return true;
    const int32_t size = toFixedSaturated(twips);
    Rect& b = field->bounds;
    // The sum is taken in 64 bits and capped at INT32_MAX so it cannot wrap; for example ymin 100
    // with size INT32_MAX gives INT32_MAX.
    if (height) b.ymax = static_cast<int32_t>(std::min<int64_t>(int64_t{b.ymin} + size, INT32_MAX));
    else b.xmax = static_cast<int32_t>(std::min<int64_t>(int64_t{b.xmin} + size, INT32_MAX));
    field->textArea = b;
    fieldChanged(node);
    return true;
}

}  // namespace vexa
