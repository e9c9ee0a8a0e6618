// Desktop key symbols (the X keysym numbers that GDK also uses) to the virtual-key codes
// the engine expects, and the character a key press types.
#pragma once

#include <cstdint>

namespace vexa {

// Virtual-key codes the host itself looks at.
constexpr int32_t kVirtualKeyBackspace = 8;
constexpr int32_t kVirtualKeyTab = 9;
constexpr int32_t kVirtualKeyReturn = 13;
constexpr int32_t kVirtualKeyShift = 16;
constexpr int32_t kVirtualKeyControl = 17;
constexpr int32_t kVirtualKeyAlt = 18;
constexpr int32_t kVirtualKeyEscape = 27;
constexpr int32_t kVirtualKeyLeft = 37;
constexpr int32_t kVirtualKeyRight = 39;
constexpr int32_t kVirtualKeyF10 = 121;

// The virtual-key code of a key symbol on a US layout; 0 when it has none. Shifted and
// unshifted symbols of one key give the same code.
int32_t virtualKeyFromKeysym(uint32_t keysym);

// The key symbol that shows a virtual-key code in a menu's accelerator text; 0 if none.
uint32_t keysymFromVirtualKey(int32_t virtualKey);

// The character message of a key press: typed is the character the key types with its
// modifiers (0 if none). With Control, letters give 1 to 26 and "[", "\", "]" give 27 to
// 29, Enter gives 10 and other keys give nothing. 0 means no character.
uint32_t characterForKeyPress(uint32_t typed, int32_t virtualKey, bool control);

// The character a key of a US layout types with or without Shift (0 if none), and
// whether typing an ASCII character on that layout takes Shift.
uint32_t usLayoutCharacter(int32_t virtualKey, bool shift);
bool usLayoutNeedsShift(uint32_t character);

}  // namespace vexa
