/*
 * Turns pointer input over text fields into caret and selection changes. pressField gives a
 * selectable field the focus, places the caret and records the press in player.mouse. While
 * mouse.selectingField names a field, dragFieldSelection and releaseFieldSelection move its caret
 * end, and the release clears it. wheelField scrolls a wheel-enabled field within its range and
 * calls onScroller. forgetFieldPointerWithin clears the recorded fields when their instances go.
 */
#include "player/field_pointer.h"

#include <algorithm>

#include "movie/display_object.h"
#include "player/composition/stage_walk.h"
#include "player/focus.h"
#include "player/instance_members.h"
#include "player/player.h"
#include "player/stage_hit_test.h"
#include "player/subtree.h"
#include "player/key_event.h"
#include "text/edit_text.h"
#include "text/edit_text_layout.h"
#include "text/edit_text_pointer.h"
#include "text/edit_text_record.h"

namespace vexa {

namespace {

// The point (stage twips) in the field's own space.
Point fieldPoint(DisplayObject& node, Point point) {
    Point local;
    // fieldHit converts the stage point through the instance's stage matrix; only the local point
    // it fills is kept.
    fieldHit(node, composition::instanceToStage(node), point, local);
    return local;
}

// A selection change only needs a redraw here, because callers have already set the caret and
// anchor.
void selectionChanged(DisplayObject& node) { node.dirty = 1; }

// The caret end of the selection to the character nearest the point.
void moveCaretTo(DisplayObject& node, EditText& field, Point point) {
    const int32_t index = indexAtPoint(field, fieldPoint(node, point));
    // No redraw when the caret stays on the same index, as on drag steps within one character.
    if (index == field.caret) return;
    field.caret = index;
    selectionChanged(node);
}

}  // namespace

DisplayObject* selectableField(DisplayObject* instance) {
    // Only edit text instances qualify, and only when their field lacks kEditNotSelectable.
    if (!instance || instance->kind() != kindEditText) return nullptr;
    EditText* field = editTextOf(*instance);
    return field && !(field->flags & kEditNotSelectable) ? instance : nullptr;
}

bool pressField(Player& player, DisplayObject* under, Point point) {
    DisplayObject* node = selectableField(under);
    if (!node) return false;
    if (player.focus.focusedTextField != node) {
        setFocus(player, node);
        // A focus handler may have moved the focus on or removed the field.
        if (player.focus.focusedTextField != node) return false;
    }
    EditText* field = editTextOf(*node);
    if (!field) return false;
    const int32_t index = indexAtPoint(*field, fieldPoint(*node, point));
    MouseState& mouse = player.mouse;
    const uint32_t now = player.milliseconds();
    const bool shift = player.keys.down[kVirtualShift];
    // A second press needs the same field, the exact same stage point, and no more than the
    // double-click time since the first. The unsigned subtraction stays correct across a wrap of
    // the millisecond counter.
    const bool secondPress = mouse.lastPressField == node && mouse.lastPressPoint == point &&
                             now - mouse.lastPressTime <= player.doubleClickTime();
    // Shift with a second press falls to the else branch, so it extends the selection rather than
    // selecting a word.
    if (secondPress && !shift) {
        // This branch leaves selectingField alone, so once the first press was released a drag
        // does not move the word selection.
        int32_t begin = 0;
        int32_t end = 0;
        wordAround(*field, index, begin, end);
        field->selectionAnchor = begin;
        field->caret = end;
        // A third press starts over.
        mouse.lastPressField = nullptr;
    } else {
        // Without shift the anchor follows the caret and the selection collapses; with shift the
        // old anchor stays and the selection reaches the new index.
        if (!shift) field->selectionAnchor = index;
        field->caret = index;
        mouse.lastPressField = node;
        mouse.lastPressPoint = point;
        mouse.lastPressTime = now;
        mouse.selectingField = node;
    }
    selectionChanged(*node);
    return true;
}

bool dragFieldSelection(Player& player, Point point) {
    DisplayObject* node = player.mouse.selectingField;
    if (!node) return false;
    // The release went elsewhere (the capture was lost): the selection ended there.
    if (!player.mouse.down) {
        player.mouse.selectingField = nullptr;
        return false;
    }
    EditText* field = editTextOf(*node);
    if (!field) return false;
    moveCaretTo(*node, *field, point);
    return true;
}

// Later: a release over a character whose format has a URL opens it through getURL,
// once text formats carry URLs.
bool releaseFieldSelection(Player& player, Point point) {
    DisplayObject* node = player.mouse.selectingField;
    if (!node) return false;
    // Cleared before anything else, so the selection ends even when the instance no longer has a
    // field.
    player.mouse.selectingField = nullptr;
    EditText* field = editTextOf(*node);
    if (!field) return true;
    moveCaretTo(*node, *field, point);
    return true;
}

void wheelField(Player& player, DisplayObject* under, int32_t lines) {
    if (!under || under->kind() != kindEditText || lines == 0) return;
    EditText* field = editTextOf(*under);
    if (!field || !field->mouseWheelEnabled) return;
    // Laid out first so that maxScroll reflects the current text.
    layoutEditText(*field);
    const int64_t wanted = int64_t{field->scroll} - lines;
    const int32_t scroll = static_cast<int32_t>(std::clamp<int64_t>(wanted, 0, maxScroll(*field)));
    // No redraw or onScroller call when the clamp leaves the scroll where it was.
    if (scroll == field->scroll) return;
    field->scroll = scroll;
    under->dirty = 1;
    callInstanceHandler(player, *under, "onScroller");
}

void forgetFieldPointerWithin(Player& player, const DisplayObject& instance) {
    MouseState& mouse = player.mouse;
    // Both pointers are dropped when they lie in the subtree, since lastPressField is compared
    // against later presses.
    if (inSubtree(mouse.selectingField, instance)) mouse.selectingField = nullptr;
    if (inSubtree(mouse.lastPressField, instance)) mouse.lastPressField = nullptr;
}

}  // namespace vexa
