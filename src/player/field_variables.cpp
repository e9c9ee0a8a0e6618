#include "player/field_variables.h"

#include <string>
#include <string_view>

#include "movie/display_object.h"
#include "player/player.h"
#include "player/player_scripts.h"
#include "player/target_paths.h"
#include "script/objects/object_members.h"
#include "script/values/conversions.h"
#include "script/values/string_values.h"
#include "text/edit_text.h"

namespace vexa {

namespace {

void gatherBoundFields(DisplayObject& node, std::vector<DisplayObject*>& out) {
    for (DisplayObject* child = node.firstChild; child; child = child->next) {
        if (child->character && child->character->kind == kindEditText) {
            EditText* field = editTextOf(*child);
            if (field && !field->variable.empty()) out.push_back(child);
        }
        if (child->firstChild) gatherBoundFields(*child, out);
    }
}

// The object and name a variable path names from the field's parent clip: the path up
// to its last ':' or '.' is a target path, the rest the name.
ScriptObject* variableOwner(Player& player, DisplayObject& node, std::string_view path, std::string_view& name) {
    DisplayObject* clip = node.parent;
    while (clip && !clip->isClip()) clip = clip->parent;
    if (!clip) return nullptr;
    ScriptObject* start = player.scripts().clipObject(clip);
    if (!start) return nullptr;
    const size_t split = path.find_last_of(":.");
    if (split == std::string_view::npos) {
        name = path;
        return start;
    }
    name = path.substr(split + 1);
    const std::string_view target = path.substr(0, split);
    return target.empty() ? start : resolveTarget(player, start, target, 0);
}

void updateField(Player& player, size_t index) {
    ScriptEngine& engine = player.scripts().engine;
    DisplayObject* node = player.boundFields[index];
    EditText* field = static_cast<EditText*>(node->editText);
    std::string_view name;
    ScriptObject* owner = variableOwner(player, *node, field->variable, name);
    if (!owner || name.empty()) return;
    AtomRef atom = AtomRef::adopt(internText(engine.atoms, name));
    if (!atom) return;
    ScriptValue value;
    const bool present = findMember(engine, owner, atom.get(), false, value) && !value.isUndefined();
    std::string text = present ? convertToString(engine, value) : std::string();
    // A toString that ran may have removed the field.
    if (!player.boundFields[index]) return;
    const bool variableChanged = present && (!field->boundTextSet || text != field->boundText);
    if (variableChanged) {
        setText(*field, unitsFromText(text, field->version));
        field->boundText = std::move(text);
        field->boundTextSet = true;
        node->dirty = 1;
        return;
    }
    std::string fieldText = textFromUnits(field->units, field->version);
    if (present && fieldText == field->boundText) return;
    // No value yet, or the field was edited: its text goes to the variable.
    setMember(engine, owner, atom.get(), makeString(engine, fieldText));
    if (!player.boundFields[index]) return;
    field->boundText = std::move(fieldText);
    field->boundTextSet = true;
}

}  // namespace

void updateBoundFields(Player& player) {
    // Movies that never placed a text field skip the walk over the display tree.
    if (!player.displayList.editTextPlaced || player.scripts().running() || !player.actionsEnabled) return;
    std::vector<DisplayObject*>& fields = player.boundFields;
    fields.clear();
    gatherBoundFields(player.displayList.root, fields);
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i]) updateField(player, i);
    }
    fields.clear();
}

void pushFieldText(Player& player, DisplayObject& node) {
    EditText* field = editTextOf(node);
    if (!field || field->variable.empty() || !player.actionsEnabled) return;
    ScriptEngine& engine = player.scripts().engine;
    std::string_view name;
    ScriptObject* owner = variableOwner(player, node, field->variable, name);
    if (!owner || name.empty()) return;
    AtomRef atom = AtomRef::adopt(internText(engine.atoms, name));
    if (!atom) return;
    // Noted before the write, which may run a setter that removes the field.
    field->boundText = textFromUnits(field->units, field->version);
    field->boundTextSet = true;
    setMember(engine, owner, atom.get(), makeString(engine, field->boundText));
    if (!player.scripts().running()) player.runActions();
}

void forgetBoundField(Player& player, DisplayObject& node) {
    for (DisplayObject*& field : player.boundFields) {
        if (field == &node) field = nullptr;
    }
}

}  // namespace vexa
