/*
 * Routes key events to the focused text field and reports the outcome to scripts. editFocusedField
 * sends special keys as commands, maps Control+A, C, V and X to commands and types every other
 * character. editField applies the edit and marks the field dirty when its text, selection or
 * scroll changed. It then pushes changed text to the field's variable and fires onChanged and
 * onScroller, checking focus again after each script call.
 */
#include "player/field_editing.h"

#include <string_view>

#include "movie/display_object.h"
#include "player/field_variables.h"
#include "player/focus.h"
#include "player/key_event.h"
#include "player/player.h"
#include "player/player_scripts.h"
#include "script/objects/script_object.h"
#include "script/values/string_values.h"
#include "text/edit_text.h"
#include "text/edit_text_editing.h"
#include "text/edit_text_record.h"

namespace vexa {
namespace {

// Control+A, C, V and X arrive as the control characters 1, 3, 22 and 24.
int32_t commandOfControlCharacter(int32_t character) {
    // Any other character is 0 and is typed as text.
    switch (character) {
    case 1: return kEditKeySelectAll;
    case 3: return kEditKeyCopy;
    case 22: return kEditKeyPaste;
    case 24: return kEditKeyCut;
    default: return 0;
    }
}

// A handler may move focus or remove the field, so callers test this after running script.
bool stillFocused(Player& player, DisplayObject* node) { return player.focus.focusedTextField == node; }

// Calls the field's handler of the event, then its listeners when a script made it a
// broadcaster; both get the field.
void tellField(Player& player, DisplayObject* node, std::string_view event) {
    ScriptValue field = instanceValue(player, node);
    tellInstance(player, node, event, &field, 1);
    // The listeners are skipped once the handler has moved focus away.
    if (!stillFocused(player, node)) return;
    // broadcastMessage gets the event name first, then the field.
    ScriptValue message[2] = {makeString(player.scripts().engine, event), field};
    tellInstance(player, node, "broadcastMessage", message, 2);
}

// A key command (special) or a typed character for the focused field.
void editField(Player& player, bool special, int32_t code, bool shift, bool control) {
    DisplayObject* node = player.focus.focusedTextField;
    EditText* field = node ? editTextOf(*node) : nullptr;
    if (!field) return;
    // Saved before the edit so that a scroll caused by it can be detected.
    const int32_t scroll = field->scroll;
    const int32_t hscroll = field->hscroll;
    const EditOutcome outcome = special ? editKey(*field, code, shift, control, player.editing)
                                        : typeCharacter(*field, static_cast<uint32_t>(code), player.editing);
    const bool scrolled = field->scroll != scroll || field->hscroll != hscroll;
    if (outcome.textChanged || outcome.selectionChanged || scrolled) node->dirty = 1;
    if (outcome.textChanged) {
        // The variable first, then the handlers; either may remove the field.
        pushFieldText(player, *node);
        if (stillFocused(player, node)) tellField(player, node, "onChanged");
    }
    // A keystroke that adds a line and scrolls fires onChanged first, then onScroller.
    if (scrolled && stillFocused(player, node)) tellField(player, node, "onScroller");
}

}  // namespace

void editFocusedField(Player& player, const KeyEvent& event) {
    if (!player.focus.focusedTextField) return;
    if (event.special) {
        editField(player, true, event.code, event.shift, event.control);
    } else if (const int32_t command = commandOfControlCharacter(event.code)) {
        editField(player, true, command, false, false);
    } else {
        // Typing passes only the character on; shift and control reach editKey only.
        editField(player, false, event.code, event.shift, event.control);
    }
}

void fieldCommand(Player& player, int32_t code) {
    // Only clear and the commands numbered from copy through select-all are accepted.
    if (code == kEditKeyClear || (code >= kEditKeyCopy && code <= kEditKeySelectAll)) {
        editField(player, true, code, false, false);
    }
}

bool fieldTakesFocus(DisplayObject& node) {
    const EditText* field = node.kind() == kindEditText ? editTextOf(node) : nullptr;
    // A field refuses focus only when it is both read-only and not selectable.
    return field && (!(field->flags & kEditReadOnly) || !(field->flags & kEditNotSelectable));
}

void fieldSelectionChanged(DisplayObject& node) {
    EditText* field = editTextOf(node);
    if (!field) return;
    // The caret is scrolled into view before the redraw.
    keepCaretVisible(*field);
    node.dirty = 1;
}

}  // namespace vexa
