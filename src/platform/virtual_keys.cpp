/*
 * Translates between X keysym numbers and virtual-key codes, and between virtual keys and the
 * ASCII they type on a US layout. The special-key table serves both keysym directions, and the
 * punctuation and shifted-digit tables are shared by every function here, so editing one entry
 * changes several mappings at once. characterForKeyPress relies on the virtual-key codes of
 * Backspace, Tab, Return and Escape being equal to their ASCII control codes.
 */
#include "platform/virtual_keys.h"

namespace vexa {

namespace {

// One keysym and its virtual-key code; several keysyms may share a code, such as Left and KP_Left
// both giving 37.
struct KeyPair {
    uint32_t keysym;
    int32_t virtualKey;
};

// Function and editing keys, the keypad and the modifiers.
const KeyPair kSpecialKeys[] = {
    {0xff08, 8},    // BackSpace
    {0xff09, 9},    // Tab
    {0xfe20, 9},    // ISO_Left_Tab (Shift+Tab)
    {0xff0b, 12},   // Clear
    {0xff0d, 13},   // Return
    {0xff8d, 13},   // KP_Enter
    {0xff13, 19},   // Pause
    {0xff14, 145},  // Scroll_Lock
    {0xff1b, 27},   // Escape
    {0xff50, 36},   // Home
    {0xff51, 37},   // Left
    {0xff52, 38},   // Up
    {0xff53, 39},   // Right
    {0xff54, 40},   // Down
    {0xff55, 33},   // Prior
    {0xff56, 34},   // Next
    {0xff57, 35},   // End
    {0xff63, 45},   // Insert
    {0xffff, 46},   // Delete
    {0xff67, 93},   // Menu
    {0xff7f, 144},  // Num_Lock
    {0xff95, 36},   // KP_Home
    {0xff96, 37},   // KP_Left
    {0xff97, 38},   // KP_Up
    {0xff98, 39},   // KP_Right
    {0xff99, 40},   // KP_Down
    {0xff9a, 33},   // KP_Prior
    {0xff9b, 34},   // KP_Next
    {0xff9c, 35},   // KP_End
    {0xff9d, 12},   // KP_Begin
    {0xff9e, 45},   // KP_Insert
    {0xff9f, 46},   // KP_Delete
    {0xffaa, 106},  // KP_Multiply
    {0xffab, 107},  // KP_Add
    {0xffac, 108},  // KP_Separator
    {0xffad, 109},  // KP_Subtract
    {0xffae, 110},  // KP_Decimal
    {0xffaf, 111},  // KP_Divide
    {0xffe1, 16},   // Shift_L
    {0xffe2, 16},   // Shift_R
    {0xffe3, 17},   // Control_L
    {0xffe4, 17},   // Control_R
    {0xffe5, 20},   // Caps_Lock
    {0xffe9, 18},   // Alt_L
    {0xffea, 18},   // Alt_R
    {0xffeb, 91},   // Super_L
    {0xffec, 92},   // Super_R
};

// Punctuation keys of a US layout, unshifted and shifted symbol.
struct PunctuationKey {
    char plain;
    char shifted;
    int32_t virtualKey;
};
// Looked up by either symbol when mapping keysyms, and by virtual key when choosing a symbol; the
// codes run 186 to 192 and 219 to 222.
const PunctuationKey kPunctuation[] = {
    {';', ':', 186}, {'=', '+', 187}, {',', '<', 188}, {'-', '_', 189}, {'.', '>', 190}, {'/', '?', 191},
    {'`', '~', 192}, {'[', '{', 219}, {'\\', '|', 220}, {']', '}', 221}, {'\'', '"', 222},
};

// Shifted digit row: ")!@#$%^&*(" are the shifted 0 to 9.
const char kShiftedDigits[] = ")!@#$%^&*(";

}  // namespace

// Ranges are tested before the tables, so for example 'q' (0x71) gives 81, KP_3 (0xffb3) gives 96
// + 3 = 99 and F5 (0xffc2) gives 112 + 4 = 116.
int32_t virtualKeyFromKeysym(uint32_t keysym) {
    if (keysym >= 'a' && keysym <= 'z') return static_cast<int32_t>(keysym - 'a' + 'A');
    if (keysym >= 'A' && keysym <= 'Z') return static_cast<int32_t>(keysym);
    if (keysym >= '0' && keysym <= '9') return static_cast<int32_t>(keysym);
    if (keysym == ' ' || keysym == 0xff80) return 32;  // space, KP_Space
    if (keysym >= 0xffb0 && keysym <= 0xffb9) return static_cast<int32_t>(96 + keysym - 0xffb0);   // KP_0..KP_9
    if (keysym >= 0xffbe && keysym <= 0xffd5) return static_cast<int32_t>(112 + keysym - 0xffbe);  // F1..F24
    for (const KeyPair& pair : kSpecialKeys) {
        if (pair.keysym == keysym) return pair.virtualKey;
    }
    // Only ASCII keysyms can be shifted digits or punctuation; '@' is found at index 2 of
    // kShiftedDigits and gives '2' (50), and '?' gives 191 like '/'.
    if (keysym < 0x80) {
        for (int digit = 0; digit < 10; ++digit) {
            if (static_cast<uint32_t>(kShiftedDigits[digit]) == keysym) return '0' + digit;
        }
        for (const PunctuationKey& key : kPunctuation) {
            if (static_cast<uint32_t>(key.plain) == keysym || static_cast<uint32_t>(key.shifted) == keysym) return key.virtualKey;
        }
    }
    return 0;
}

// The first matching pair in kSpecialKeys wins, so 9 gives Tab rather than ISO_Left_Tab, 13 gives
// Return rather than KP_Enter and 36 gives Home rather than KP_Home; punctuation codes give the
// unshifted symbol, so 186 gives ';'.
uint32_t keysymFromVirtualKey(int32_t virtualKey) {
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9')) {
        return virtualKey >= 'A' ? static_cast<uint32_t>(virtualKey - 'A' + 'a') : static_cast<uint32_t>(virtualKey);
    }
    if (virtualKey == 32) return ' ';
    if (virtualKey >= 112 && virtualKey <= 135) return static_cast<uint32_t>(0xffbe + virtualKey - 112);
    for (const KeyPair& pair : kSpecialKeys) {
        if (pair.virtualKey == virtualKey) return pair.keysym;
    }
    for (const PunctuationKey& key : kPunctuation) {
        if (key.virtualKey == virtualKey) return static_cast<uint32_t>(key.plain);
    }
    return 0;
}

// Without Control, the typed character is used whenever there is one. With Control, typed is
// ignored: 'C' (67) gives 67 - 65 + 1 = 3, and 219, 220 and 221 give 27, 28 and 29.
uint32_t characterForKeyPress(uint32_t typed, int32_t virtualKey, bool control) {
    if (!control) {
        if (typed != 0) return typed;
        // Keys that type control characters.
        if (virtualKey == kVirtualKeyBackspace || virtualKey == kVirtualKeyTab || virtualKey == kVirtualKeyReturn ||
            virtualKey == kVirtualKeyEscape) {
            // The virtual-key codes 8, 9, 13 and 27 double as the control characters these keys
            // type.
            return static_cast<uint32_t>(virtualKey);
        }
        return 0;
    }
    if (virtualKey >= 'A' && virtualKey <= 'Z') return static_cast<uint32_t>(virtualKey - 'A' + 1);
    if (virtualKey == 219) return 27;
    if (virtualKey == 220) return 28;
    if (virtualKey == 221) return 29;
    if (virtualKey == kVirtualKeyReturn) return 10;
    return 0;
}

// Shift picks the upper-case letter or the shifted symbol, so '2' with Shift gives
// kShiftedDigits[2], which is '@'; keypad digits 96 to 105 give '0' to '9' with or without Shift.
uint32_t usLayoutCharacter(int32_t virtualKey, bool shift) {
    if (virtualKey >= 'A' && virtualKey <= 'Z') return static_cast<uint32_t>(shift ? virtualKey : virtualKey - 'A' + 'a');
    if (virtualKey >= '0' && virtualKey <= '9') {
        return static_cast<uint32_t>(shift ? kShiftedDigits[virtualKey - '0'] : virtualKey);
    }
    if (virtualKey == 32) return ' ';
    if (virtualKey >= 96 && virtualKey <= 105) return static_cast<uint32_t>('0' + virtualKey - 96);  // keypad digits
    for (const PunctuationKey& key : kPunctuation) {
        if (key.virtualKey == virtualKey) return static_cast<uint32_t>(shift ? key.shifted : key.plain);
    }
    return 0;
}

bool usLayoutNeedsShift(uint32_t character) {
    // The loop over kShiftedDigits also visits the array's terminating zero, so without this check
    // a zero character would match it and report Shift.
    if (character == 0) return false;
    if (character >= 'A' && character <= 'Z') return true;
    for (char shifted : kShiftedDigits) {
        if (static_cast<uint32_t>(shifted) == character) return true;
    }
    for (const PunctuationKey& key : kPunctuation) {
        if (static_cast<uint32_t>(key.shifted) == character) return true;
    }
    return false;
}

}  // namespace vexa
