#include "player/focus.h"

#include "movie/display_object.h"
#include "player/broadcasts.h"
#include "player/clip_geometry.h"
#include "player/composition/stage_walk.h"
#include "player/player.h"
#include "player/player_scripts.h"
#include "render/geometry.h"
#include "script/interpreter/core_objects.h"
#include "script/objects/object_members.h"
#include "script/values/string_values.h"

namespace vexa {
namespace {

ScriptValue instanceValue(Player& player, DisplayObject* instance) {
    ScriptObject* object = instance ? player.scripts().clipObject(instance) : nullptr;
    return object ? objectValue(player.scripts().engine, object) : ScriptValue::null();
}

// Calls the instance's method of that name, when it has one, with one argument.
void tellInstance(Player& player, DisplayObject* instance, std::string_view name, const ScriptValue& argument) {
    PlayerScripts& scripts = player.scripts();
    ScriptEngine& engine = scripts.engine;
    ScriptObject* object = instance ? scripts.clipObject(instance) : nullptr;
    if (!object || !engine.caller || !player.actionsEnabled) return;
    AtomRef atom = AtomRef::adopt(internText(engine.atoms, name));
    if (!atom) return;
    ScriptValue method = getMember(engine, object, atom.get(), false);
    if (!method.isObject()) return;
    const bool nested = scripts.running();
    engine.caller->callFunction(engine, object, method, &argument, 1);
    if (!nested) player.runActions();
}

bool shownWithAncestors(const DisplayObject& instance) {
    for (const DisplayObject* node = &instance; node; node = node->parent) {
        if (!node->visible) return false;
    }
    return true;
}

}  // namespace

Rect stageBounds(const DisplayObject& instance) {
    return boundsUnder(instance, composition::instanceToStage(instance));
}

void setFocus(Player& player, DisplayObject* instance) {
    FocusRecord& focus = player.focus;
    DisplayObject* old = focus.focusedObject;
    // Later: the focused text field hides its caret and selection once edit text exists.
    focus.focusedTextField = nullptr;
    focus.focusedObject = instance;
    if (instance && instance->kind() == kindEditText) focus.focusedTextField = instance;
    focus.focusBounds = instance ? stageBounds(*instance) : Rect{};
    if (old == instance) return;
    // The values are made first: a handler may remove either instance.
    ScriptValue oldValue = instanceValue(player, old);
    ScriptValue newValue = instanceValue(player, instance);
    tellInstance(player, old, "onKillFocus", newValue);
    tellInstance(player, instance, "onSetFocus", oldValue);
    ScriptValue both[2] = {oldValue, newValue};
    broadcastToGlobal(player, "Selection", "onSetFocus", both, 2);
}

void forgetFocusWithin(Player& player, const DisplayObject& instance) {
    FocusRecord& focus = player.focus;
    for (const DisplayObject* node = focus.focusedObject; node; node = node->parent) {
        if (node == &instance) {
            focus = FocusRecord{};
            return;
        }
    }
    for (const DisplayObject* node = focus.focusedTextField; node; node = node->parent) {
        if (node == &instance) {
            focus.focusedTextField = nullptr;
            return;
        }
    }
}

Rect focusRectangle(Player& player, const Matrix& stageMatrix) {
    const DisplayObject* instance = player.focus.focusedObject;
    if (!instance || instance == player.focus.focusedTextField || !shownWithAncestors(*instance)) return Rect{};
    const bool shown = instance->focusRect >= 0 ? instance->focusRect != 0 : player.focusRect;
    if (!shown) return Rect{};
    Matrix full;
    matrixConcat(composition::instanceToStage(*instance), stageMatrix, full);
    return boundsUnder(*instance, full);
}

}  // namespace vexa
