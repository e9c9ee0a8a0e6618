#include "player/field_variables.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "movie/display_object.h"
#include "player/field_geometry.h"
#include "player/focus.h"
#include "player/player.h"
#include "player/player_scripts.h"
#include "player/target_paths.h"
#include "script/objects/object_members.h"
#include "script/values/conversions.h"
#include "script/values/string_values.h"
#include "script/values/script_string.h"
#include "text/edit_text.h"

namespace vexa {

namespace {

// The field's text as a string of its movie's kind: code-page bytes held as a legacy
// string before version 6, UTF-8 read into units from version 6 on. The text goes to
// the variable outside any running code, so the running code cannot tell which.
ScriptValue fieldTextValue(ScriptEngine& engine, const EditText& field, std::string_view text) {
    return ScriptValue::adoptString(newStringFromNarrow(text, field.version <= 5, *engine.codePage));
}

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

// The variable's value (converted) becomes the field's text.
void pullValue(DisplayObject& node, EditText& field, std::string text) {
    // The field's own text written back (its push) changes nothing.
    if (textFromUnits(field.units, field.version) != text) {
        setText(field, unitsFromText(text, field.version));
        node.dirty = 1;
    }
    field.boundText = std::move(text);
    field.boundTextSet = true;
}

void updateField(Player& player, size_t index) {
    ScriptEngine& engine = player.scripts().engine;
    BoundFieldTable& table = player.boundFields;
    DisplayObject* node = table.fields[index];
    EditText* field = static_cast<EditText*>(node->editText);
    std::string_view name;
    ScriptObject* owner = variableOwner(player, *node, field->variable, name);
    if (!owner || name.empty()) return;
    AtomRef atom = AtomRef::adopt(internText(engine.atoms, name));
    if (!atom) return;
    table.nameHashes.push_back(atom.get()->foldedHash);
    ScriptValue value;
    const bool present = findMember(engine, owner, atom.get(), false, value) && !value.isUndefined();
    std::string text = present ? convertToString(engine, value) : std::string();
    // A toString that ran may have removed the field.
    if (!table.fields[index]) return;
    const bool variableChanged = present && (!field->boundTextSet || text != field->boundText);
    if (variableChanged) {
        pullValue(*node, *field, std::move(text));
        return;
    }
    std::string fieldText = textFromUnits(field->units, field->version);
    if (present && fieldText == field->boundText) return;
    // No value yet, or the field was edited: its text goes to the variable.
    field->boundText = fieldText;
    field->boundTextSet = true;
    setMember(engine, owner, atom.get(), fieldTextValue(engine, *field, fieldText));
}

// A field made again where a focused field of its variable went takes that one's
// selection and scroll; true when it did (it is then to take the focus).
bool restoreSelection(Player& player, DisplayObject& node) {
    BoundFieldTable& table = player.boundFields;
    EditText* field = static_cast<EditText*>(node.editText);
    if (!table.remembers || node.parent != table.remembered.clip || field->variable != table.remembered.variable) {
        return false;
    }
    table.remembers = false;
    const BoundFieldTable::Remembered& r = table.remembered;
    const int32_t length = static_cast<int32_t>(field->units.size());
    field->selectionAnchor = std::clamp(r.selectionAnchor, 0, length);
    field->caret = std::clamp(r.caret, 0, length);
    field->scroll = std::max(0, r.scroll);
    field->hscroll = std::max(0, r.hscroll);
    fieldChanged(node);
    return true;
}

}  // namespace

void updateBoundFields(Player& player) {
    // Movies that never placed a text field skip the walk over the display tree.
    if (!player.displayList.editTextPlaced || player.scripts().running() || !player.actionsEnabled) return;
    BoundFieldTable& table = player.boundFields;
    std::vector<DisplayObject*>& fields = table.fields;
    fields.clear();
    table.nameHashes.clear();
    gatherBoundFields(player.displayList.root, fields);
    DisplayObject* restored = nullptr;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i]) updateField(player, i);
        if (fields[i] && table.remembers && restoreSelection(player, *fields[i])) restored = fields[i];
    }
    // The focus moves last: its handlers may run scripts that update the fields again.
    if (restored && std::find(fields.begin(), fields.end(), restored) != fields.end()) setFocus(player, restored);
}

void boundVariableWritten(Player& player, ScriptObject* clipObject, NameAtom* name) {
    BoundFieldTable& table = player.boundFields;
    if (table.nameHashes.empty() || !name || !clipObject) return;
    if (std::find(table.nameHashes.begin(), table.nameHashes.end(), name->foldedHash) == table.nameHashes.end()) return;
    ScriptEngine& engine = player.scripts().engine;
    for (size_t i = 0; i < table.fields.size(); ++i) {
        DisplayObject* node = table.fields[i];
        EditText* field = node ? static_cast<EditText*>(node->editText) : nullptr;
        if (!field) continue;
        std::string_view fieldName;
        if (variableOwner(player, *node, field->variable, fieldName) != clipObject) continue;
        AtomRef atom = AtomRef::adopt(internText(engine.atoms, fieldName));
        if (!atom || !namesEqual(atom.get(), name, false)) continue;
        ScriptValue value;
        if (!findMember(engine, clipObject, atom.get(), false, value)) continue;
        if (!value.isString() && !value.isNumber() && !value.isBoolean()) continue;
        pullValue(*node, *field, convertToString(engine, value));
    }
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
    setMember(engine, owner, atom.get(), fieldTextValue(engine, *field, field->boundText));
    if (!player.scripts().running()) player.runActions();
}

void forgetBoundField(Player& player, DisplayObject& node) {
    BoundFieldTable& table = player.boundFields;
    for (DisplayObject*& field : table.fields) {
        if (field == &node) field = nullptr;
    }
    if (table.remembers && table.remembered.clip == &node) table.remembers = false;
    // The focused field goes: its selection is kept for a field of its variable made
    // again in the same clip.
    if (player.focus.focusedTextField != &node || !node.editText) return;
    const EditText& field = *static_cast<const EditText*>(node.editText);
    if (field.variable.empty()) return;
    table.remembers = true;
    table.remembered = BoundFieldTable::Remembered{node.parent,       field.variable, field.selectionAnchor,
                                                   field.caret,       field.scroll,   field.hscroll};
}

}  // namespace vexa
