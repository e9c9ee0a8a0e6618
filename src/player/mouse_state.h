// What the player keeps of the mouse between its events: the last point on the stage
// (movie twips) and button state, the tracked state of buttons, the cursor to show and
// the last drop of a dragged clip.
#pragma once

#include <cstdint>
#include <string>

#include "base/geometry_types.h"

namespace vexa {

struct DisplayObject;

// Cursor kinds the host shows (the numbering of its set-cursor operation).
constexpr int32_t kMouseCursorHand = 0;
constexpr int32_t kMouseCursorArrow = 1;
constexpr int32_t kMouseCursorBeam = 4;  // over selectable text
constexpr int32_t kMouseCursorHidden = 5;

// Tracking states of the display list's tracked button.
constexpr int32_t kTrackIdle = 1;
constexpr int32_t kTrackOver = 2;
constexpr int32_t kTrackDown = 3;
constexpr int32_t kTrackOutside = 4;

struct MouseState {
    // The last mouse state: known after an event on the stage, cleared when the mouse
    // leaves it.
    bool known = false;
    Point point;
    bool down = false;
    // The point of the last move event, to drop moves that do not move.
    bool moved = false;
    Point movePoint;

    // A press away from any button pans a zoomed view: the movie point taken at the
    // press stays under the pointer.
    bool panning = false;
    Point panAnchor;

    // A press in a selectable text field selects until the release; the last press in a
    // field (where and when, host milliseconds) makes a second one a double click. Both
    // fields are forgotten when they go.
    DisplayObject* selectingField = nullptr;
    const DisplayObject* lastPressField = nullptr;
    Point lastPressPoint;
    uint32_t lastPressTime = 0;

    int32_t trackState = kTrackIdle;
    int32_t cursorKind = kMouseCursorArrow;
    bool hidden = false;  // Mouse.hide

    // The clip dropped last (forgotten when it goes) and the slash path of what lay
    // under it (_droptarget). The clip is compared, never followed.
    const DisplayObject* droppedClip = nullptr;
    std::string dropTarget;
};

}  // namespace vexa
