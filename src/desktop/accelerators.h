// Matching key presses against the accelerator table.
#pragma once

#include <cstdint>

#include "platform/window.h"

namespace vexa {

// The command of the accelerator a key press matches, 0 when none. Virtual-key entries
// need exactly their Control, Alt and Shift state; character entries need Alt and the
// character, whatever Shift took to type it.
int32_t acceleratorCommand(const KeyMessage& key);

}  // namespace vexa
