// Edit text fields bound to variables. The variable path is taken from the field's parent
// clip at every update, so a clip renamed or a field unloaded binds again or drops out on
// its own. An update pulls a variable whose value changed into its field, else pushes a
// field whose text changed to its variable; a field whose variable has no value writes
// its text there.
#pragma once

namespace vexa {

class Player;
struct DisplayObject;

// Updates every bound field on the stage; nothing happens while a script runs.
void updateBoundFields(Player& player);
// The field was edited: its text goes to its variable now. A setter may remove it.
void pushFieldText(Player& player, DisplayObject& node);
// The instance goes: an update in progress passes it by.
void forgetBoundField(Player& player, DisplayObject& node);

// Later: fields answer a write of their variable at once (variableChanged from the clip
// bridge) instead of at the next update, and HTML fields take the value as HTML; a bound
// field made again (its frame revisited) takes back the selection, scroll and focus the
// player remembers of a field with the same variable in the same clip.

}  // namespace vexa
