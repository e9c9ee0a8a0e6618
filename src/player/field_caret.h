// The caret of the focused text field. It shows while the field is selectable, the stage
// window is active and the blink phase is on: on for the first half of every period,
// counted on the host's clock from the caret's last move (so a press or a keystroke
// shows it at once). Only the caret's rectangle is redrawn when the phase flips.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/geometry_types.h"

namespace vexa {

class Player;
struct DisplayObject;
namespace composition {
class StageView;
}

constexpr uint32_t kCaretBlinkPeriod = 1000;  // milliseconds: 500 shown, 500 hidden

struct FieldCaret {
    DisplayObject* node = nullptr;  // the field the caret was last drawn in, or none
    Rect stageRect;                 // where it was drawn, device sub-pixels
    bool shown = false;
    // What the blink phase counts from, and the selection it was measured with.
    uint32_t since = 0;
    const DisplayObject* sinceNode = nullptr;
    int32_t caret = -1;
    int32_t anchor = -1;
    size_t length = 0;
};

// Brings the drawn caret up to date before the stage is composed: hides it where it was
// and shows it where it now belongs, invalidating both rectangles.
void updateFieldCaret(Player& player, composition::StageView& view);
// The caret of the focused text field in client pixels of the view (xmax and ymax
// exclusive); false when no field has the caret.
bool caretClientRect(Player& player, const composition::StageView& view, Rect& out);
// The instance, or the subtree it heads, is going: the caret inside it is forgotten.
void forgetCaretWithin(Player& player, const DisplayObject& instance);

}  // namespace vexa
