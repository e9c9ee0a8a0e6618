#include "player/mouse_input.h"

#include "movie/display_list.h"
#include "movie/movie_stream.h"
#include "player/broadcasts.h"
#include "player/button_tracking.h"
#include "player/clip_drag.h"
#include "player/field_pointer.h"
#include "player/instance_members.h"
#include "player/player.h"
#include "player/player_scripts.h"
#include "player/stage_hit_test.h"
#include "render/geometry.h"

namespace vexa {

namespace {

constexpr uint32_t kClipEventMouseMove = 0x8;
constexpr uint32_t kClipEventMouseDown = 0x10;
constexpr uint32_t kClipEventMouseUp = 0x20;

// Raises the clip event on every instance that has a timeline or an object, in
// drawing order.
void raiseOnAll(DisplayList& list, DisplayObject& parent, uint32_t eventBit) {
    for (DisplayObject* child = parent.firstChild; child; child = child->next) {
        if (child->thread) raiseClipEvent(list, *child, eventBit);
        if (child->firstChild) raiseOnAll(list, *child, eventBit);
    }
}

// The clip event on every clip (when raised), the Mouse listeners, then what they queued.
void broadcastMouse(Player& player, uint32_t eventBit, bool raised, const char* listenerEvent) {
    if (raised) raiseOnAll(player.displayList, player.displayList.root, eventBit);
    broadcastToGlobal(player, "Mouse", listenerEvent, nullptr, 0);
    player.runActions();
}

bool onStage(Player& player, Point point) {
    const MovieStream& root = player.rootMovie();
    return root.frameSizeKnown() && rectContainsPoint(root.frameRect, point);
}

bool ignored(Player& player) { return player.quitRequested; }

// The end of a mouse event: updateAfterEvent asked for the stage now.
void finishEvent(Player& player) {
    if (!player.redrawAfterEvent) return;
    player.redrawAfterEvent = false;
    player.redrawNow();
}

int32_t cursorFor(Player& player, DisplayObject* under) {
    if (!player.displayList.trackedButton && under && under->kind() == kindEditText) {
        return selectableField(under) ? kMouseCursorBeam : kMouseCursorArrow;
    }
    DisplayObject* active = player.displayList.trackedButton ? player.displayList.trackedButton : under;
    if (!active || !buttonEnabled(player, *active)) return kMouseCursorArrow;
    return instanceFlag(player, *active, "useHandCursor", true) ? kMouseCursorHand : kMouseCursorArrow;
}

int32_t rootVersion(Player& player) { return player.rootMovie().version; }

// Moves the zoomed view so that the anchor comes back under the pointer, which now lies
// over point (under the view as it is), and shows it at once.
void panTo(Player& player, Point point) {
    const Rect before = player.stageScale.zoomRect;
    panView(player.stageScale, player.rootMovie().frameRect, player.mouse.panAnchor.x - point.x,
            player.mouse.panAnchor.y - point.y);
    if (player.stageScale.zoomRect != before) player.stageLayoutChanged();
}

}  // namespace

void reevaluateMouse(Player& player, Point point, bool down) {
    DisplayObject* under = hitTestStage(player, point);
    // Text fields take the pointer themselves; for buttons they are nothing.
    if (under && under->kind() == kindEditText) under = nullptr;
    if (trackMouse(player, under, down)) {
        player.runActions();
        player.redrawNow();
    }
    // The actions may have removed what was under the mouse: look again for the cursor.
    player.mouse.cursorKind = cursorFor(player, hitTestStage(player, point));
    MouseState& mouse = player.mouse;
    mouse.point = point;
    mouse.down = down;
    mouse.known = rootVersion(player) >= 6 || onStage(player, point);
}

void reevaluateAfterFrame(Player& player) {
    const MouseState& mouse = player.mouse;
    if (!mouse.known || mouse.down || player.displayList.drag.clip || ignored(player)) return;
    reevaluateMouse(player, mouse.point, false);
}

void mouseMove(Player& player, Point point, bool force) {
    MouseState& mouse = player.mouse;
    if (ignored(player) || (!force && mouse.moved && mouse.movePoint == point)) return;
    mouse.moved = true;
    mouse.movePoint = point;
    mouse.point = point;
    if (!player.started) return;
    const bool stage = onStage(player, point);
    broadcastMouse(player, kClipEventMouseMove, stage || (rootVersion(player) >= 6 && mouse.down), "onMouseMove");
    if (stage) followPointer(player, point);
    if (dragFieldSelection(player, point)) {
        mouse.point = point;
    } else if (mouse.panning) {
        panTo(player, point);
    } else {
        reevaluateMouse(player, point, mouse.down);
    }
    finishEvent(player);
}

void mouseDown(Player& player, Point point) {
    if (ignored(player) || !player.started) return;
    player.mouse.down = true;
    player.mouse.point = point;
    broadcastMouse(player, kClipEventMouseDown, true, "onMouseDown");
    const bool selecting = pressField(player, hitTestStage(player, point), point);
    reevaluateMouse(player, point, true);
    // No button became active: a zoomed view follows the pointer until the release.
    if (!selecting && !player.displayList.trackedButton && isZoomed(player.stageScale)) {
        player.mouse.panning = true;
        player.mouse.panAnchor = point;
    }
    finishEvent(player);
}

void mouseUp(Player& player, Point point) {
    if (ignored(player) || !player.started) return;
    player.mouse.down = false;
    player.mouse.point = point;
    broadcastMouse(player, kClipEventMouseUp, true, "onMouseUp");
    followPointer(player, point);
    if (releaseFieldSelection(player, point)) {
        player.mouse.point = point;
    } else if (player.mouse.panning) {
        player.mouse.panning = false;
    } else {
        reevaluateMouse(player, point, false);
    }
    finishEvent(player);
}

void mouseWheel(Player& player, int32_t lines, Point point) {
    if (ignored(player) || !player.started) return;
    wheelField(player, hitTestStage(player, point), lines);
    if (rootVersion(player) >= 6) {
        ScriptValue args[2] = {ScriptValue::number(lines), ScriptValue()};
        if (DisplayObject* under = hitTestStage(player, point)) {
            if (ScriptObject* object = player.scripts().clipObject(under)) args[1] = ScriptValue::retainObject(object);
        }
        broadcastToGlobal(player, "Mouse", "onMouseWheel", args, 2);
    }
    finishEvent(player);
}

void mouseLeft(Player& player, bool captureLost) {
    player.mouse.panning = false;
    if (captureLost || ignored(player)) return;
    MouseState& mouse = player.mouse;
    mouse.known = false;
    mouse.moved = false;
    mouse.down = false;
    // A held button is dragged out, then released outside.
    const bool changed = trackMouse(player, nullptr, false);
    if (trackMouse(player, nullptr, false) || changed) {
        player.runActions();
        player.redrawNow();
    }
    mouse.cursorKind = kMouseCursorArrow;
}

}  // namespace vexa
