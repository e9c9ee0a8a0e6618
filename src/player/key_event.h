// The engine's key events: a desktop virtual-key code (with the key states the player
// keeps) translated into an engine key code or a character, and what the Key object
// answers for an event.
#pragma once

#include <cstdint>

namespace vexa {

struct KeyState;

// Engine codes of the special keys.
constexpr int32_t kKeyLeft = 1;
constexpr int32_t kKeyRight = 2;
constexpr int32_t kKeyHome = 3;
constexpr int32_t kKeyEnd = 4;
constexpr int32_t kKeyInsert = 5;
constexpr int32_t kKeyDelete = 6;
constexpr int32_t kKeyClear = 7;
constexpr int32_t kKeyBackspace = 8;
constexpr int32_t kKeyEnter = 13;
constexpr int32_t kKeyUp = 14;
constexpr int32_t kKeyDown = 15;
constexpr int32_t kKeyPageUp = 16;
constexpr int32_t kKeyPageDown = 17;
constexpr int32_t kKeyTab = 18;
constexpr int32_t kKeyEscape = 19;
constexpr int32_t kKeySpace = 32;
constexpr int32_t kKeyShift = 101;
constexpr int32_t kKeyControl = 102;

// Virtual-key codes the translation reads.
constexpr int32_t kVirtualShift = 16;
constexpr int32_t kVirtualControl = 17;
constexpr int32_t kVirtualAlt = 18;
constexpr int32_t kVirtualCapsLock = 20;
constexpr int32_t kVirtualNumLock = 144;

struct KeyEvent {
    int32_t code = 0;      // an engine key code when special, else a character code
    int32_t rawCode = -1;  // the virtual key of an ordinary character key; -1 otherwise
    bool special = false;
    bool shift = false;
    bool control = false;
    bool numpad = false;   // the character came from the numeric keypad
    bool keyDown = false;  // the key itself is down
};

// The event of a key message (fromKeyMessage) or of a typed character (the character is
// the code, nothing else is looked at but shift and control).
KeyEvent translateKey(int32_t virtualKey, bool fromKeyMessage, const KeyState& keys);

// Key.getAscii and Key.getCode for the event.
int32_t keyAscii(const KeyEvent& event);
int32_t keyCode(const KeyEvent& event);

}  // namespace vexa
