#include "player/key_input.h"

#include "movie/display_list.h"
#include "movie/display_object.h"
#include "movie/timeline_thread.h"
#include "player/broadcasts.h"
#include "player/button_input.h"
#include "player/field_editing.h"
#include "player/key_event.h"
#include "player/key_press_records.h"
#include "player/key_state.h"
#include "player/player.h"
#include "player/tab_order.h"

namespace vexa {
namespace {

constexpr uint32_t kClipEventKeyDown = 0x40;
constexpr uint32_t kClipEventKeyUp = 0x80;

// The outermost key event asks for the redraw updateAfterEvent wanted.
class KeyEventScope {
public:
    explicit KeyEventScope(Player& player) : player_(player), outer_(!player.inKeyEvent) { player.inKeyEvent = true; }
    ~KeyEventScope() {
        if (!outer_) return;
        player_.inKeyEvent = false;
        if (player_.redrawAfterEvent) {
            player_.redrawAfterEvent = false;
            player_.redrawNow();
        }
    }
    KeyEventScope(const KeyEventScope&) = delete;
    KeyEventScope& operator=(const KeyEventScope&) = delete;

private:
    Player& player_;
    bool outer_;
};

// The key clip event on every clip that reacts to it, run at once, then the Key
// listeners.
void tellClipsAndListeners(Player& player, uint32_t eventBit, const char* listenerEvent) {
    DisplayList& list = player.displayList;
    player.visitThreads([&list, eventBit](TimelineThread& thread) {
        if (thread.clip && !thread.parked) raiseClipEvent(list, *thread.clip, eventBit);
    });
    player.runActions();
    broadcastToGlobal(player, "Key", listenerEvent, nullptr, 0);
}

// Tab, the arrow keys between instances, Enter and Space on the focused instance; false
// for any other key.
bool navigate(Player& player, const KeyEvent& event) {
    if (event.special && event.code == kKeyTab) {
        moveFocusInTabOrder(player, event.shift);
        return true;
    }
    DisplayObject* focused = player.focus.focusedObject;
    if (!focused || focused == player.focus.focusedTextField) return false;
    const bool space = event.code == kKeySpace;
    if (event.special || space) {
        switch (event.code) {
        case kKeyLeft: return moveFocusSpatially(player, -1, 0);
        case kKeyRight: return moveFocusSpatially(player, 1, 0);
        case kKeyUp: return moveFocusSpatially(player, 0, -1);
        case kKeyDown: return moveFocusSpatially(player, 0, 1);
        case kKeyEnter:
        case kKeySpace:
            pressAndRelease(player, *focused);
            player.runActions();
            return true;
        default: break;
        }
    }
    return false;
}

// Key-press handlers of the key candidates (the first that takes the key ends the
// input), then navigation.
void typeKey(Player& player, const KeyEvent& event) {
    for (DisplayObject* candidate : keyCandidates(player)) {
        const bool taken = candidate->kind() == kindButton ? runKeyPressConditions(player, *candidate, event.code)
                                                             : queueKeyPress(player, *candidate, event.code);
        if (taken) {
            player.runActions();
            return;
        }
    }
    if (navigate(player, event)) return;
    editFocusedField(player, event);
}

// The special keys that also type: the cursor keys, delete, backspace, enter and the
// keys from up to escape.
bool typesAsWell(const KeyEvent& event) {
    const int32_t code = event.code;
    return event.special && ((code >= kKeyLeft && code <= kKeyDelete) || code == kKeyBackspace ||
                             (code >= kKeyEnter && code <= kKeyEscape));
}

}  // namespace

void keyDown(Player& player, const KeyMessage& key) {
    if (player.unloading) return;
    KeyEventScope scope(player);
    noteKeyMessage(player.keys, key, true);
    const KeyEvent event = translateKey(key.virtualKey, true, player.keys);
    player.keys.last = event;
    tellClipsAndListeners(player, kClipEventKeyDown, "onKeyDown");
    if (typesAsWell(event)) typeKey(player, event);
}

void keyUp(Player& player, const KeyMessage& key) {
    if (player.unloading) return;
    KeyEventScope scope(player);
    noteKeyMessage(player.keys, key, false);
    player.keys.last = translateKey(key.virtualKey, true, player.keys);
    tellClipsAndListeners(player, kClipEventKeyUp, "onKeyUp");
}

void characterInput(Player& player, uint32_t character) {
    // Backspace, tab and enter type through their key-downs; delete does too.
    if (player.unloading || character == 0 || character == 8 || character == 9 || character == 13 ||
        character == 127) {
        return;
    }
    KeyEventScope scope(player);
    typeKey(player, translateKey(static_cast<int32_t>(character), false, player.keys));
}

void keyboardFocusChanged(Player& player, bool hasFocus) { noteKeyboardFocus(player.keys, hasFocus); }

}  // namespace vexa
