/*
 * Keeps the drawn caret of the focused text field in step with its blink and its moves.
 * updateFieldCaret compares the field's caret, anchor and text length with FieldCaret to restart
 * the blink phase, then computes visibility and the caret's sub-pixel rectangle. When either
 * differs from what was drawn, it hides the old caret and shows the new one, invalidating both
 * rectangles. caretClientRect reports the same rectangle in pixels, and forgetCaretWithin drops
 * pointers into a subtree that is going away.
 */
#include "player/field_caret.h"

#include "movie/display_object.h"
#include "player/composition/render_cache.h"
#include "player/composition/stage_view.h"
#include "player/composition/stage_walk.h"
#include "player/player.h"
#include "player/subtree.h"
#include "render/geometry.h"
#include "text/edit_text.h"
#include "text/edit_text_layout.h"
#include "text/edit_text_pointer.h"
#include "text/edit_text_record.h"

namespace vexa {

namespace {

// The focused field that shows a caret, or null.
DisplayObject* caretField(Player& player) {
    DisplayObject* node = player.focus.focusedTextField;
    EditText* field = node ? editTextOf(*node) : nullptr;
    // Null also for fields that are not selectable, so they never get a caret.
    if (!field || (field->flags & kEditNotSelectable)) return nullptr;
    return node;
}

// The caret of the field in device sub-pixels of the view.
Rect stageCaret(const composition::StageView& view, DisplayObject& node, EditText& field) {
    FieldFont font;
    selectFieldFont(font, field);
    const Rect caret = caretRectangle(field, font, field.caret);
    // An empty caret stays empty instead of being transformed.
    if (caret.isEmpty()) return Rect{};
    return transformRect(composition::fullMatrix(view, node), caret);
}

void setShown(DisplayObject& node, bool shown) {
    EditText* field = editTextOf(node);
    if (!field || field->caretShown == shown) return;
    field->caretShown = shown;
    // The cached rendering is dropped so that the field is rebuilt with or without its caret.
    emptyRenderCache(node);
}

}  // namespace

void updateFieldCaret(Player& player, composition::StageView& view) {
    FieldCaret& state = player.caret;
    DisplayObject* node = caretField(player);
    EditText* field = node ? editTextOf(*node) : nullptr;
    const uint32_t now = player.milliseconds();
    // A caret that moved (or a field newly focused) starts its blink shown.
    if (field && (node != state.sinceNode || field->caret != state.caret || field->selectionAnchor != state.anchor ||
                  field->units.size() != state.length)) {
        state.since = now;
        state.sinceNode = node;
        state.caret = field->caret;
        state.anchor = field->selectionAnchor;
        state.length = field->units.size();
    }
    // The unsigned subtraction keeps working across a clock wrap. At 1250 ms since the move, 250 <
    // 500, so the caret is shown.
    const bool phaseOn = ((now - state.since) % kCaretBlinkPeriod) < kCaretBlinkPeriod / 2;
    const bool shown = field && phaseOn && player.keys.hasFocus;
    const Rect rect = shown ? stageCaret(view, *node, *field) : Rect{};
    // Nothing changed, so nothing is redrawn.
    if (node == state.node && shown == state.shown && rect == state.stageRect) return;
    // The old caret is hidden first, so a caret that only moved within the same field is cleared
    // and then shown again.
    if (state.node) {
        setShown(*state.node, false);
        invalidate(view, state.stageRect);
    }
    state.node = shown ? node : nullptr;
    state.shown = shown;
    state.stageRect = rect;
    if (shown) {
        setShown(*node, true);
        invalidate(view, rect);
    }
}

bool caretClientRect(Player& player, const composition::StageView& view, Rect& out) {
    DisplayObject* node = caretField(player);
    EditText* field = node ? editTextOf(*node) : nullptr;
    // Before the first layout there is no stage matrix to map the caret with.
    if (!field || !view.laidOut) return false;
    const Rect rect = stageCaret(view, *node, *field);
    if (rect.isEmpty()) return false;
    out = composition::pixelsOf(rect, view.samplingFactor);
    return true;
}

void forgetCaretWithin(Player& player, const DisplayObject& instance) {
    FieldCaret& state = player.caret;
    // Only the pointers are cleared; the going instance is not redrawn.
    if (inSubtree(state.node, instance)) {
        state.node = nullptr;
        state.shown = false;
    }
    if (inSubtree(state.sinceNode, instance)) state.sinceNode = nullptr;
}

}  // namespace vexa
