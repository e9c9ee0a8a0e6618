#include "player/key_natives.h"

#include <string>

#include "movie/display_object.h"
#include "player/field_editing.h"
#include "player/focus.h"
#include "player/player.h"
#include "player/player_scripts.h"
#include "player/target_paths.h"
#include "script/builtins/native_classes.h"
#include "script/builtins/native_helpers.h"
#include "script/native_call.h"
#include "script/objects/script_object.h"
#include "script/script_engine.h"
#include "script/values/conversions.h"
#include "text/edit_text.h"
#include "text/edit_text_editing.h"

namespace vexa {
namespace {

// Methods 0 getAscii, 1 getCode, 2 isDown (code), 3 isToggled (code).
void keyClass(NativeCall& call) {
    Player* player = call.engine.player;
    if (!player) return;
    const KeyState& keys = player->keys;
    switch (call.method) {
    case 0: call.result = ScriptValue::number(keyAscii(keys.last)); return;
    case 1: call.result = ScriptValue::number(keyCode(keys.last)); return;
    case 2: call.result = ScriptValue::boolean(isKeyDown(keys, numberArgument(call, 0))); return;
    case 3: call.result = ScriptValue::boolean(isKeyToggled(keys, numberArgument(call, 0))); return;
    default: return;
    }
}

// The instance setFocus names: a clip value or an instance's object, or a target path
// (read from the root movie, so absolute paths are what works).
bool focusTarget(NativeCall& call, Player& player, DisplayObject*& out) {
    ScriptEngine& engine = call.engine;
    const ScriptValue& value = call.arg(0);
    out = nullptr;
    if (value.isNull() || value.isUndefined()) return true;
    ScriptObject* object = nullptr;
    if (value.isObject() || value.isClip()) {
        object = referencedObject(engine, value);
    } else {
        ScriptObject* root = player.scripts().clipObject(player.rootMovie().clip);
        const std::string path = convertToString(engine, value);
        if (root) object = resolveTarget(player, root, path, 0);
    }
    if (!object || !object->clip || !accessAdmitted(engine, object)) return false;
    out = object->clip;
    return true;
}

// Methods 0 getBeginIndex, 1 getEndIndex, 2 getCaretIndex, 3 getFocus, 4 setFocus
// (instance or path), 5 setSelection (begin, end).
void selectionClass(NativeCall& call) {
    Player* player = call.engine.player;
    if (!player) return;
    switch (call.method) {
    case 0:
    case 1:
    case 2: {
        DisplayObject* node = player->focus.focusedTextField;
        const EditText* field = node ? editTextOf(*node) : nullptr;
        int32_t index = -1;
        if (field) index = call.method == 0 ? selectionBegin(*field) : call.method == 1 ? selectionEnd(*field) : field->caret;
        call.result = ScriptValue::number(index);
        return;
    }
    case 3: {
        DisplayObject* focused = player->focus.focusedObject;
        if (focused) setStringResult(call, targetPath(*focused, '.'));
        else call.result = ScriptValue::null();
        return;
    }
    case 4: {
        DisplayObject* target = nullptr;
        // A text field takes the focus when it is an input or a selectable field.
        const bool named = focusTarget(call, *player, target) &&
                           (!target || target->kind() != kindEditText || fieldTakesFocus(*target));
        if (named) setFocus(*player, target);
        call.result = ScriptValue::boolean(named);
        return;
    }
    case 5: {
        // The arguments first: converting them may run scripts that move the focus.
        const int32_t begin = integerArgument(call, 0);
        const int32_t end = integerArgument(call, 1);
        DisplayObject* node = player->focus.focusedTextField;
        EditText* field = node ? editTextOf(*node) : nullptr;
        if (!field || scriptStopped(call.engine)) return;
        setSelection(*field, begin, end);
        fieldSelectionChanged(*node);
        return;
    }
    default: return;
    }
}

}  // namespace

void registerKeyNatives(ScriptEngine& engine) {
    registerNativeClass(engine, kKeyClass, keyClass);
    registerNativeClass(engine, kSelectionClass, selectionClass);
}

}  // namespace vexa
