#include "player/clip_drag.h"

#include "movie/display_list.h"
#include "player/clip_geometry.h"
#include "player/player.h"
#include "render/geometry.h"
#include "script/objects/script_object.h"

namespace vexa {

void startDrag(Player& player, DisplayObject& clip, bool lockCenter, bool constrained, double left, double top,
               double right, double bottom) {
    // Level roots stay where they are.
    if (!clip.parent || !clip.parent->parent) return;
    DragState& drag = player.displayList.drag;
    drag = DragState{};
    drag.clip = &clip;
    drag.lockCenter = lockCenter;
    drag.constrained = constrained;
    if (constrained) {
        drag.constraint = rectFromPoints(toFixedSaturated(left * 20), toFixedSaturated(top * 20),
                                         toFixedSaturated(right * 20), toFixedSaturated(bottom * 20));
    }
}

void stopDrag(Player& player) { player.displayList.drag = DragState{}; }

void ClipDrag::startDrag(ScriptEngine&, ScriptObject* clip, bool lockCenter, bool constrained, double left, double top,
                         double right, double bottom) {
    if (clip && clip->clip) vexa::startDrag(player_, *clip->clip, lockCenter, constrained, left, top, right, bottom);
}

void ClipDrag::endDrag(ScriptEngine&) { stopDrag(player_); }

}  // namespace vexa
