/*
 * Turns a host virtual-key code, read together with the shift, control and lock state in KeyState,
 * into a KeyEvent, and maps an event back to what Key.getAscii and Key.getCode return.
 * translateKey tries the keypad under num lock first, then the F-key range, then the special-key
 * table, and last the ordinary character keys, where caps lock and shift choose the case or the
 * shifted character. keyCode walks the same tables and offsets in reverse, so a key message's
 * event gives back its virtual key.
 */
#include "player/key_event.h"

#include "player/key_state.h"

namespace vexa {
namespace {

// Both directions search this table linearly, so each virtual key and each engine code should
// appear once.
struct SpecialKey {
    int32_t virtualKey;
    int32_t code;
};

// The special keys (F-keys apart) and their engine codes.
constexpr SpecialKey kSpecialKeys[] = {
    {37, kKeyLeft},    {39, kKeyRight},     {36, kKeyHome},   {35, kKeyEnd},       {45, kKeyInsert},
    {46, kKeyDelete},  {12, kKeyClear},     {8, kKeyBackspace}, {13, kKeyEnter},   {38, kKeyUp},
    {40, kKeyDown},    {33, kKeyPageUp},    {34, kKeyPageDown}, {9, kKeyTab},      {27, kKeyEscape},
    {19, 22},          {20, 23},            {144, 24},        {145, 25},           {32, kKeySpace},
    {91, 56},          {92, 57},            {93, 58},         {kVirtualShift, kKeyShift},
    {kVirtualControl, kKeyControl},
};

constexpr int32_t kVirtualF1 = 112;
constexpr int32_t kVirtualF15 = 126;
// F1 at 112 becomes engine code 41, and F15 at 126 becomes 55.
constexpr int32_t kFKeyOffset = 71;
constexpr int32_t kVirtualKeypad0 = 96;
constexpr int32_t kVirtualKeypad9 = 105;
constexpr int32_t kVirtualKeypadMultiply = 106;
constexpr int32_t kVirtualKeypadDivide = 111;

// The unshifted character of a key on a US layout; 0 when it types none.
int32_t unshiftedCharacter(int32_t vk) {
    // For letters and digits, the virtual key equals the uppercase or digit character code.
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return vk;
    switch (vk) {
    case 106: return '*';
    case 107: return '+';
    case 108: return ',';
    case 109: return '-';
    case 110: return '.';
    case 111: return '/';
    case 186: return ';';
    case 187: return '=';
    case 188: return ',';
    case 189: return '-';
    case 190: return '.';
    case 191: return '/';
    case 192: return '`';
    case 219: return '[';
    case 220: return '\\';
    case 221: return ']';
    case 222: return '\'';
    default: return 0;
    }
}

// Unshifted and shifted characters of the US layout's non-letter keys, with the key
// code each character's key has.
struct ShiftPair {
    char plain;
    char shifted;
    int32_t virtualKey;
};
constexpr ShiftPair kShiftPairs[] = {
    {'\'', '"', 222}, {',', '<', 188}, {'-', '_', 189}, {'.', '>', 190}, {'/', '?', 191},
    {'0', ')', '0'},  {'1', '!', '1'}, {'2', '@', '2'}, {'3', '#', '3'}, {'4', '$', '4'},
    {'5', '%', '5'},  {'6', '^', '6'}, {'7', '&', '7'}, {'8', '*', '8'}, {'9', '(', '9'},
    {';', ':', 186},  {'=', '+', 187}, {'[', '{', 219}, {'\\', '|', 220}, {']', '}', 221},
    {'`', '~', 192},
};

// A character missing from the table comes back unchanged, as '*' from the keypad does.
int32_t shiftedCharacter(int32_t character) {
    for (const ShiftPair& pair : kShiftPairs) {
        if (pair.plain == character) return pair.shifted;
    }
    return character;
}

// The host's key is range-checked before indexing down, unlike the modifier constants.
bool isDownIn(const KeyState& keys, int32_t vk) { return vk >= 0 && vk < kVirtualKeyCount && keys.down[vk]; }

}  // namespace

KeyEvent translateKey(int32_t vk, bool fromKeyMessage, const KeyState& keys) {
    KeyEvent event;
    event.shift = keys.down[kVirtualShift];
    event.control = keys.down[kVirtualControl];
    // A typed character passes through as the code, with rawCode left at -1, so keyCode treats it
    // as a character.
    if (!fromKeyMessage) {
        event.code = vk;
        return event;
    }
    event.keyDown = isDownIn(keys, vk);
    if (keys.toggled[kVirtualNumLock] && vk >= kVirtualKeypad0 && vk <= kVirtualKeypadDivide) {
        // Keypad 7 at 103 gives '7', and 106 gives 42, the same '*' that unshiftedCharacter
        // returns for 106.
        event.code = vk <= kVirtualKeypad9 ? '0' + (vk - kVirtualKeypad0) : vk - 64;
        event.numpad = true;
        return event;
    }
    if (vk >= kVirtualF1 && vk <= kVirtualF15) {
        event.code = vk - kFKeyOffset;
        event.special = true;
        return event;
    }
    for (const SpecialKey& key : kSpecialKeys) {
        if (key.virtualKey == vk) {
            event.code = key.code;
            event.special = true;
            return event;
        }
    }
    event.rawCode = vk;
    int32_t character = unshiftedCharacter(vk);
    if (character >= 'A' && character <= 'Z') {
        // The result is lowercase when caps lock and shift agree: both off, or caps lock on with
        // shift held.
        if (keys.toggled[kVirtualCapsLock] == event.shift) character += 'a' - 'A';
    } else if (event.shift) {
        // This branch also reaches 0 for keys that type nothing, and shiftedCharacter returns the
        // 0 unchanged.
        character = shiftedCharacter(character);
    }
    event.code = character;
    return event;
}

int32_t keyAscii(const KeyEvent& event) {
    // A non-special event's ascii is its character code, which is 0 for keys that type nothing.
    if (!event.special) return event.code;
    switch (event.code) {
    case kKeyDelete: return 127;
    case kKeyBackspace: return 8;
    case kKeyEnter: return 13;
    case kKeyTab: return 9;
    case kKeyEscape: return 27;
    case kKeySpace: return 32;
    default: return 0;
    }
}

int32_t keyCode(const KeyEvent& event) {
    // An ordinary key message stored its virtual key, so it is returned directly.
    if (event.rawCode >= 0) return event.rawCode;
    const int32_t code = event.code;
    if (event.special) {
        // This undoes the F-key offset, so 41 gives back 112.
        if (code >= kVirtualF1 - kFKeyOffset && code <= kVirtualF15 - kFKeyOffset) return code + kFKeyOffset;
        for (const SpecialKey& key : kSpecialKeys) {
            if (key.code == code) return key.virtualKey;
        }
        return 0;
    }
    // '0' (48) plus 48 is 96, the keypad 0 key; the other keypad codes undo the earlier minus 64.
    if (event.numpad) return code >= '0' && code <= '9' ? code + 48 : code + 64;
    if (code >= 'a' && code <= 'z') return code - ('a' - 'A');
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) return code;
    // A typed character maps to its key through either column, so '!' gives the '1' key.
    for (const ShiftPair& pair : kShiftPairs) {
        if (pair.plain == code || pair.shifted == code) return pair.virtualKey;
    }
    return code;
}

}  // namespace vexa
