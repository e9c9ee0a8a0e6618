#include "player/key_input.h"

namespace vexa {

// Later: key events, the Key object, key clip events and focus navigation.
void keyDown(Player&, const KeyMessage&) {}
void keyUp(Player&, const KeyMessage&) {}
void characterInput(Player&, uint32_t) {}
void keyboardFocusChanged(Player&, bool) {}

}  // namespace vexa
