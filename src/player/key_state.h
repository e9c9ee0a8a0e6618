// The keyboard as the player sees it: which virtual keys are down and toggled (from the
// key messages the host delivers), the last key event, and whether the stage window has
// the keyboard focus (Key.isDown and Key.isToggled answer false while it has not).
#pragma once

#include <cstdint>

#include "player/key_event.h"

namespace vexa {

struct KeyMessage;

constexpr int32_t kVirtualKeyCount = 256;

struct KeyState {
    bool down[kVirtualKeyCount] = {};
    bool toggled[kVirtualKeyCount] = {};
    KeyEvent last;
    // A headless player has no window to lose the focus to.
    bool hasFocus = true;
};

// A key message went down or up: the modifiers it carries, then the key itself. A fresh
// press (not a repeat) flips the key's toggle; caps lock and num lock take the message's.
void noteKeyMessage(KeyState& keys, const KeyMessage& message, bool down);
// The stage window gained or lost the keyboard focus; keys held meanwhile are let go.
void noteKeyboardFocus(KeyState& keys, bool hasFocus);
// Key.isDown and Key.isToggled: false for codes out of range and without the focus.
bool isKeyDown(const KeyState& keys, double code);
bool isKeyToggled(const KeyState& keys, double code);

}  // namespace vexa
