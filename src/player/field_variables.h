// Edit text fields bound to variables. The variable path is taken from the field's parent
// clip at every update, so a clip renamed or a field unloaded binds again or drops out on
// its own. An update pulls a variable whose value changed into its field, else pushes a
// field whose text changed to its variable; a field whose variable has no value writes
// its text there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vexa {

class Player;
struct DisplayObject;
struct NameAtom;
struct ScriptObject;

// What the player keeps of the bound fields between updates: the fields found at the
// last update (null once removed) with the folded hashes of their variables' names, so
// that a write can tell cheaply whether a field follows it; and the selection of a
// focused bound field that went, restored when a field of the same variable is made
// again in the same clip.
struct BoundFieldTable {
    std::vector<DisplayObject*> fields;
    std::vector<uint32_t> nameHashes;
    struct Remembered {
        const DisplayObject* clip = nullptr;  // compared, never followed
        std::string variable;
        int32_t selectionAnchor = 0;
        int32_t caret = 0;
        int32_t scroll = 0;
        int32_t hscroll = 0;
    };
    bool remembers = false;
    Remembered remembered;
};

// Updates every bound field on the stage; nothing happens while a script runs. A field
// made again where a focused one of its variable went gets that one's selection,
// scroll and the focus.
void updateBoundFields(Player& player);
// A variable of the clip was written: the fields found bound to it at the last update
// take a string, number or boolean value at once (other values, whose conversion may run
// scripts, wait for the next update).
void boundVariableWritten(Player& player, ScriptObject* clipObject, NameAtom* name);
// The instance goes: an update in progress passes it by; a focused bound field leaves
// its selection to be restored.
void forgetBoundField(Player& player, DisplayObject& node);

// The field was edited: its text goes to its variable now. A setter may remove it.
void pushFieldText(Player& player, DisplayObject& node);

// Later: HTML fields take the value as HTML, with the HTML text issue.

}  // namespace vexa
