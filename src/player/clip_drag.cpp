/*
 * Keeps the display list's drag state. startDrag records the clip, the lock flag, a constraint in
 * twips and the clip's offset from the pointer. followPointer moves the clip's translation on each
 * pointer update. stopDrag clears the state and records the dropped clip and the slash path of the
 * clip under it, which dropTargetOf reads back. Pointer points are in stage twips and are brought
 * into the parent's coordinates through the inverse of the parent's stage matrix.
 */
#include "player/clip_drag.h"

#include <algorithm>

#include "movie/display_list.h"
#include "player/clip_geometry.h"
#include "player/clip_properties.h"
#include "player/composition/instance_edges.h"
#include "player/composition/stage_walk.h"
#include "player/player.h"
#include "player/target_paths.h"
#include "render/geometry.h"
#include "script/objects/script_object.h"

namespace vexa {

namespace {

// The pointer in the coordinates of the clip's parent.
Point pointerInParent(const DisplayObject& clip, Point point) {
    Matrix inverse;
    // The parent must exist; every caller checks it first.
    matrixInvert(composition::instanceToStage(*clip.parent), inverse);
    return transformPoint(inverse, point);
}

bool within(const DisplayObject& node, const DisplayObject& ancestor) {
    for (const DisplayObject* at = &node; at; at = at->parent) {
        if (at == &ancestor) return true;
    }
    return false;
}

// The topmost clip drawn under the point, leaving out the dragged clip and what it holds:
// the instance hit last in drawing order, as the clip that holds it.
DisplayObject* clipUnder(DisplayObject& parent, const DisplayObject& dragged, Point point, DisplayObject* found) {
    // Skips the dragged clip with its whole subtree, invisible children and masks. Later siblings
    // overwrite found, so the last one drawn wins. A hit leaf that is not a clip counts as its
    // holding clip.
    for (DisplayObject* child = parent.firstChild; child; child = child->next) {
        if (child == &dragged || !child->visible || child->clipDepth != 0) continue;
        if (child->firstChild) found = clipUnder(*child, dragged, point, found);
        if (!child->firstChild && child->kind() != kindButton &&
            composition::hitTestSubtree(*child, composition::instanceToStage(*child), point)) {
            found = child->isClip() ? child : &parent;
        }
    }
    return found;
}

}  // namespace

void startDrag(Player& player, DisplayObject& clip, bool lockCenter, bool constrained, double left, double top,
               double right, double bottom) {
    // Level roots stay where they are.
    if (!clip.parent || !clip.parent->parent) return;
    DragState& drag = player.displayList.drag;
    // Reset first so that no constraint or offset from an earlier drag carries over.
    drag = DragState{};
    drag.clip = &clip;
    drag.lockCenter = lockCenter;
    drag.constrained = constrained;
    if (constrained) {
        // Pixels are turned into twips with saturation, so left 10 gives 200.
        drag.constraint = rectFromPoints(toFixedSaturated(left * 20), toFixedSaturated(top * 20),
                                         toFixedSaturated(right * 20), toFixedSaturated(bottom * 20));
    }
    // The offset is clip position minus pointer: a clip at tx 1000 with the pointer at 800 gives
    // 200. With a locked centre or an unknown mouse it stays zero.
    if (!lockCenter && player.mouse.known) {
        const Point pointer = pointerInParent(clip, player.mouse.point);
        drag.offset = Point{wrapSub(clip.matrix.tx, pointer.x), wrapSub(clip.matrix.ty, pointer.y)};
    }
}

void stopDrag(Player& player) {
    DisplayObject* clip = player.displayList.drag.clip;
    // Cleared before the search, so the drag has ended even when nothing is under the clip.
    player.displayList.drag = DragState{};
    if (!clip) return;
    MouseState& mouse = player.mouse;
    mouse.droppedClip = clip;
    DisplayObject* under = clipUnder(player.displayList.root, *clip, mouse.point, nullptr);
    // Nothing found, or the root itself, gives an empty path.
    mouse.dropTarget = under && under->parent ? targetPath(*under, '/') : std::string();
}

void followPointer(Player& player, Point point) {
    const DragState& drag = player.displayList.drag;
    DisplayObject* clip = drag.clip;
    if (!clip || !clip->parent) return;
    Point at = pointerInParent(*clip, point);
    if (!drag.lockCenter) at = Point{wrapAdd(at.x, drag.offset.x), wrapAdd(at.y, drag.offset.y)};
    if (drag.constrained) {
        const Rect& box = drag.constraint;
        // Min and max let swapped corners still give a valid range.
        at.x = std::clamp(at.x, std::min(box.xmin, box.xmax), std::max(box.xmin, box.xmax));
        at.y = std::clamp(at.y, std::min(box.ymin, box.ymax), std::max(box.ymin, box.ymax));
    }
    // An unchanged position does not mark the clip changed by script.
    if (at.x == clip->matrix.tx && at.y == clip->matrix.ty) return;
    clip->matrix.tx = at.x;
    clip->matrix.ty = at.y;
    changedByScript(*clip);
}

const std::string& dropTargetOf(const Player& player, const DisplayObject& clip) {
    // A static empty string so that a reference can always be returned.
    static const std::string kNone;
    return player.mouse.droppedClip == &clip ? player.mouse.dropTarget : kNone;
}

void ClipDrag::startDrag(ScriptEngine&, ScriptObject* clip, bool lockCenter, bool constrained, double left, double top,
                         double right, double bottom) {
    // Null objects or objects with no clip are ignored.
    if (clip && clip->clip) vexa::startDrag(player_, *clip->clip, lockCenter, constrained, left, top, right, bottom);
}

void ClipDrag::endDrag(ScriptEngine&) { stopDrag(player_); }

}  // namespace vexa
