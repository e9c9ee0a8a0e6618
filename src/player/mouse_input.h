// The engine's mouse entry points: the hosts deliver pointer moves, the primary button,
// the wheel and the pointer leaving the stage here, as points on the stage in movie
// twips (the host converts from its client pixels through its stage layout).
#pragma once

#include <cstdint>

#include "base/geometry_types.h"

namespace vexa {

class Player;

// A move; one to the point of the last move is dropped unless forced.
void mouseMove(Player& player, Point point, bool force = false);
void mouseDown(Player& player, Point point);
void mouseUp(Player& player, Point point);
void mouseWheel(Player& player, int32_t lines, Point point);
// The pointer left the stage (captureLost: only the capture went away).
void mouseLeft(Player& player, bool captureLost);
// Tracks what lies under the point with the button state, and when that changed runs
// the actions, redraws and picks the cursor; remembers the point as the last mouse state.
void reevaluateMouse(Player& player, Point point, bool down);
// After a frame: what lies under a still mouse may have changed. Skipped while the button
// is held or a clip is dragged.
void reevaluateAfterFrame(Player& player);

}  // namespace vexa
