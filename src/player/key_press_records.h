// Key-press clip events: the clip-action records that carry the key-press bit with the
// code of the key typed.
#pragma once

#include <cstdint>

namespace vexa {

class Player;
struct DisplayObject;

// Queues the action block of each of the clip's key-press records for the code, on the
// clip; true when there was one.
bool queueKeyPress(Player& player, DisplayObject& clip, int32_t code);

}  // namespace vexa
