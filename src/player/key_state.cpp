/*
 * Keeps KeyState in step with the host's key messages and focus changes, and answers Key.isDown
 * and Key.isToggled from it.
 */
#include "player/key_state.h"

#include <cmath>

#include "platform/window.h"

namespace vexa {
namespace {

bool inRange(int32_t vk) { return vk >= 0 && vk < kVirtualKeyCount; }

// A code as Key.isDown takes it: truncated; -1 when out of range or not a number.
int32_t virtualKeyOf(double code) {
    // A NaN code fails this test and gives -1; 65.9 truncates to 65.
    if (!(code >= 0 && code < kVirtualKeyCount)) return -1;
    return static_cast<int32_t>(std::trunc(code));
}

}  // namespace

void noteKeyMessage(KeyState& keys, const KeyMessage& message, bool down) {
    // Every message refreshes the modifier and lock states, whichever key it is for.
    keys.down[kVirtualShift] = message.shift;
    keys.down[kVirtualControl] = message.control;
    keys.down[kVirtualAlt] = message.alt;
    keys.toggled[kVirtualCapsLock] = message.capsLock;
    keys.toggled[kVirtualNumLock] = message.numLock;
    const int32_t vk = message.virtualKey;
    // A zero or out-of-range key still updates the modifiers above.
    if (!inRange(vk) || vk == 0) return;
    const bool lockKey = vk == kVirtualCapsLock || vk == kVirtualNumLock;
    // A repeat, or a press of a key already down, leaves the toggle unchanged; the two lock keys
    // keep the message's state.
    if (down && !message.repeat && !keys.down[vk] && !lockKey) keys.toggled[vk] = !keys.toggled[vk];
    keys.down[vk] = down;
}

void noteKeyboardFocus(KeyState& keys, bool hasFocus) {
    keys.hasFocus = hasFocus;
    if (!hasFocus) {
        for (bool& down : keys.down) down = false;
    }
}

bool isKeyDown(const KeyState& keys, double code) {
    const int32_t vk = virtualKeyOf(code);
    return keys.hasFocus && vk >= 0 && keys.down[vk];
}

bool isKeyToggled(const KeyState& keys, double code) {
    const int32_t vk = virtualKeyOf(code);
    return keys.hasFocus && vk >= 0 && keys.toggled[vk];
}

}  // namespace vexa
