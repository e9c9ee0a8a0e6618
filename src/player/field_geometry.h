// Changes scripts make to a text field instance: laid out again and redrawn, and its size
// set through its own bounds rather than its matrix.
#pragma once

#include <cstdint>

namespace vexa {

struct DisplayObject;

// The field of the instance was changed: it is laid out again (auto size may move its
// bounds) and redrawn.
void fieldChanged(DisplayObject& node);
// Sets the width (or height) of the field's bounds and text area to twips, keeping the
// top-left corner. False when the instance has no field.
bool resizeField(DisplayObject& node, bool height, double twips);

}  // namespace vexa
