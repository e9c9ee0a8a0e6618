// Key translation: virtual keys with the shift, caps lock and num lock states become
// engine codes or characters, and the Key object's getAscii and getCode answers for them.
#include <gtest/gtest.h>

#include <cmath>

#include "player/key_event.h"
#include "player/key_state.h"
#include "platform/window.h"

namespace vexa {
namespace {

// One row of the translation table: fromKeyMessage true means virtualKey comes from a key message,
// false means it is a typed character (the "typed" rows); code and special are what translateKey
// gives, ascii and getCode what keyAscii and keyCode answer.
struct Case {
    const char* name;
    int32_t virtualKey;
    bool fromKeyMessage;
    bool shift;
    bool capsLock;
    bool numLock;
    int32_t code;
    bool special;
    int32_t ascii;
    int32_t getCode;
};

// Letters come out lower case unless exactly one of shift and caps lock is on, so caps lock with
// shift gives 'a'. Caps lock leaves digits alone, while shift gives the punctuation above them
// ('1' to '!'). Non-character keys get engine codes of their own with special set, yet keyAscii
// still answers the ASCII value where one exists (delete: code 6, ascii 127), and 0 for arrows,
// function and modifier keys.
constexpr Case kCases[] = {
    {"letter", 'A', true, false, false, false, 'a', false, 'a', 65},
    {"shifted letter", 'A', true, true, false, false, 'A', false, 'A', 65},
    {"caps lock letter", 'A', true, false, true, false, 'A', false, 'A', 65},
    {"caps lock and shift", 'A', true, true, true, false, 'a', false, 'a', 65},
    {"caps lock digit", '1', true, false, true, false, '1', false, '1', 49},
    {"shifted digit", '1', true, true, false, false, '!', false, '!', 49},
    {"shifted quote", 222, true, true, false, false, '"', false, '"', 222},
    {"shifted slash", 191, true, true, false, false, '?', false, '?', 191},
    {"backquote", 192, true, false, false, false, '`', false, '`', 192},
    {"delete", 46, true, false, false, false, 6, true, 127, 46},
    {"backspace", 8, true, false, false, false, 8, true, 8, 8},
    {"enter", 13, true, false, false, false, 13, true, 13, 13},
    {"tab", 9, true, false, false, false, 18, true, 9, 9},
    {"escape", 27, true, false, false, false, 19, true, 27, 27},
    {"space", 32, true, false, false, false, 32, true, 32, 32},
    {"left", 37, true, false, false, false, 1, true, 0, 37},
    {"page down", 34, true, false, false, false, 17, true, 0, 34},
    {"caps lock key", 20, true, false, false, false, 23, true, 0, 20},
    {"applications key", 93, true, false, false, false, 58, true, 0, 93},
    {"F5", 116, true, false, false, false, 45, true, 0, 116},
    {"F15", 126, true, false, false, false, 55, true, 0, 126},
    {"shift", 16, true, true, false, false, 101, true, 0, 16},
    {"control", 17, true, false, false, false, 102, true, 0, 17},
    {"keypad 2 with num lock", 98, true, false, false, true, '2', false, '2', 98},
    {"keypad plus with num lock", 107, true, false, false, true, '+', false, '+', 107},
    {"keypad 2 without num lock", 98, true, false, false, false, 0, false, 0, 98},
    {"typed letter", 'a', false, false, false, false, 'a', false, 'a', 65},
    {"typed tilde", '~', false, true, false, false, '~', false, '~', 192},
    {"typed colon", ':', false, true, false, false, ':', false, ':', 186},
    {"typed space", ' ', false, false, false, false, ' ', false, ' ', 32},
};

TEST(KeyTranslation, VirtualKeysBecomeCodesAndCharacters) {
    // A fresh KeyState per case keeps toggles and lock states from leaking between rows.
    for (const Case& c : kCases) {
        KeyState keys;
        KeyMessage message;
        message.shift = c.shift;
        message.capsLock = c.capsLock;
        message.numLock = c.numLock;
        // The shift, caps lock and num lock states reach translateKey only through keys, recorded
        // here from a press message; translateKey takes no modifier arguments.
        noteKeyMessage(keys, message, true);
        const KeyEvent event = translateKey(c.virtualKey, c.fromKeyMessage, keys);
        EXPECT_EQ(event.code, c.code) << c.name;
        EXPECT_EQ(event.special, c.special) << c.name;
        EXPECT_EQ(keyAscii(event), c.ascii) << c.name;
        EXPECT_EQ(keyCode(event), c.getCode) << c.name;
        EXPECT_EQ(event.shift, c.shift) << c.name;
    }
}

TEST(KeyState, DownAndToggledFollowTheMessagesWhileTheWindowHasTheFocus) {
    KeyState keys;
    KeyMessage a;
    a.virtualKey = 'A';
    // A first press both marks the key down and flips its toggle on.
    noteKeyMessage(keys, a, true);
    EXPECT_TRUE(isKeyDown(keys, 65));
    // isKeyToggled takes a double; 65.7 answers for key 65.
    EXPECT_TRUE(isKeyToggled(keys, 65.7));
    EXPECT_TRUE(translateKey('A', true, keys).keyDown);
    // A repeat does not toggle again; a release and a fresh press do.
    a.repeat = true;
    // A repeat press leaves the toggle as it was instead of flipping it back.
    noteKeyMessage(keys, a, true);
    EXPECT_TRUE(isKeyToggled(keys, 65));
    noteKeyMessage(keys, a, false);
    EXPECT_FALSE(isKeyDown(keys, 65));
    a.repeat = false;
    // A fresh press after the release flips the toggle off again, so the toggle alternates with
    // each non-repeat press.
    noteKeyMessage(keys, a, true);
    EXPECT_FALSE(isKeyToggled(keys, 65));
    // Codes out of range answer false.
    for (double code : {-1.0, 256.0, 1e300, std::nan("")}) EXPECT_FALSE(isKeyDown(keys, code)) << code;
    // Caps lock's toggle is the message's.
    KeyMessage caps;
    // The caps lock toggle is taken from the message's capsLock flag rather than counted from
    // presses.
    caps.virtualKey = kVirtualCapsLock;
    caps.capsLock = true;
    noteKeyMessage(keys, caps, true);
    EXPECT_TRUE(isKeyToggled(keys, kVirtualCapsLock));
    // Without the focus nothing is down or toggled, and held keys are let go.
    noteKeyboardFocus(keys, false);
    EXPECT_FALSE(isKeyDown(keys, 65));
    EXPECT_FALSE(isKeyToggled(keys, kVirtualCapsLock));
    noteKeyboardFocus(keys, true);
    EXPECT_FALSE(isKeyDown(keys, 65));
    EXPECT_TRUE(isKeyToggled(keys, kVirtualCapsLock));
}

}  // namespace
}  // namespace vexa
