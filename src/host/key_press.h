// The sequence both hosts deliver a key press in: the key-down, then the character it
// typed, except for Backspace, Tab and Enter, which reach the engine as key-downs only.
#pragma once

#include <cstdint>

#include "platform/window.h"

namespace vexa {

// The character delivered after the key-down; 0 for none.
uint32_t keyPressCharacter(const KeyMessage& key);

// target has keyDown (const KeyMessage&) and characterInput (uint32_t).
template <typename Target>
void deliverKeyPress(Target& target, const KeyMessage& key) {
    target.keyDown(key);
    if (const uint32_t character = keyPressCharacter(key)) target.characterInput(character);
}

}  // namespace vexa
