// The focused text field takes keys and characters: it is edited, its variable follows
// its text, and the field hears onChanged and onScroller.
#pragma once

#include <cstdint>

namespace vexa {

class Player;
struct DisplayObject;
struct KeyEvent;

// A key or character that no handler or navigation took goes to the focused text field.
// Control+A, C, V and X typed as control characters select all, copy, paste and cut.
void editFocusedField(Player& player, const KeyEvent& event);
// An edit command from the menus or the accelerators (the field key codes 7 and 9..12).
void fieldCommand(Player& player, int32_t code);
// Edit text instances that can take the keyboard focus: input or selectable fields.
bool fieldTakesFocus(DisplayObject& node);
// The field's selection changed from a script: its caret shows and it is redrawn.
void fieldSelectionChanged(DisplayObject& node);

}  // namespace vexa
