#include "player/button_input.h"

namespace vexa {

// Later: button characters and the mouse state machine answer these.
bool actsAsButton(Player&, DisplayObject&) { return false; }
void pressAndRelease(Player&, DisplayObject&) {}
bool runKeyPressConditions(Player&, DisplayObject&, int32_t) { return false; }

}  // namespace vexa
