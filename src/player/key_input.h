// The engine's key entry points: the hosts deliver the desktop's key messages here, the
// window from GTK and the headless host from a replayed event file.
#pragma once

#include <cstdint>

#include "platform/window.h"

namespace vexa {

class Player;

// A key went down or up.
void keyDown(Player& player, const KeyMessage& key);
void keyUp(Player& player, const KeyMessage& key);
// The character a key press typed, after its key-down (the host's character message).
void characterInput(Player& player, uint32_t character);
// The stage window gained or lost the keyboard focus.
void keyboardFocusChanged(Player& player, bool hasFocus);

}  // namespace vexa
