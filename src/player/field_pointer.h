// The pointer in edit text fields: a press places the caret (shift extends the
// selection, a second press at the same point within the double-click time selects the
// word there), dragging moves the caret end of the selection, and the wheel scrolls the
// field under the pointer.
#pragma once

#include <cstdint>

#include "base/geometry_types.h"

namespace vexa {

class Player;
struct DisplayObject;

// The selectable text field an instance is, or null.
DisplayObject* selectableField(DisplayObject* instance);
// A press at the stage point on the instance under it: a selectable field takes the
// focus and the caret. True when a text selection began.
bool pressField(Player& player, DisplayObject* under, Point point);
// The selection in progress follows the pointer; false when none is in progress.
bool dragFieldSelection(Player& player, Point point);
// The release ends the selection in progress; false when none was.
bool releaseFieldSelection(Player& player, Point point);
// The wheel over the instance: a field that lets the wheel scroll moves by lines (up for
// positive lines) and tells onScroller.
void wheelField(Player& player, DisplayObject* under, int32_t lines);
// The instance, or the subtree it heads, is going: a selection in it ends.
void forgetFieldPointerWithin(Player& player, const DisplayObject& instance);

}  // namespace vexa
