/*
 * Keeps the player's FocusRecord and tells scripts when the focus moves. setFocus rewrites the
 * record and marks the text fields losing and gaining the focus for redraw. Only for a real change
 * does it call onKillFocus and onSetFocus through tellInstance, then the Selection listeners.
 * forgetFocusWithin clears the record silently when its instances are removed. focusRectangle
 * derives the drawn box from the record.
 */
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
#include "script/objects/script_object.h"
#include "script/values/string_values.h"

namespace vexa {
namespace {

// Shown only when the instance and each of its ancestors up to the root are visible.
bool shownWithAncestors(const DisplayObject& instance) {
    for (const DisplayObject* node = &instance; node; node = node->parent) {
        if (!node->visible) return false;
    }
    return true;
}

}  // namespace

ScriptValue instanceValue(Player& player, DisplayObject* instance) {
    ScriptObject* object = instance ? player.scripts().clipObject(instance) : nullptr;
    return object ? objectValue(player.scripts().engine, object) : ScriptValue::null();
}

void tellInstance(Player& player, DisplayObject* instance, std::string_view name, const ScriptValue* args,
                  uint32_t argCount) {
    PlayerScripts& scripts = player.scripts();
    ScriptEngine& engine = scripts.engine;
    ScriptObject* object = instance ? scripts.clipObject(instance) : nullptr;
    // Nothing is called without a script object or a caller to run functions, or while actions are
    // disabled.
    if (!object || !engine.caller || !player.actionsEnabled) return;
    AtomRef atom = AtomRef::adopt(internText(engine.atoms, name));
    if (!atom) return;
    ScriptValue method = getMember(engine, object, atom.get(), false);
    // A member that is not an object, such as a number stored under the handler's name, is not
    // called.
    if (!method.isObject()) return;
    // The object outlives a handler that removes its instance.
    ObjectPin pin = ObjectPin::retain(object);
    // Read before the call, so a handler reached from inside a running script leaves the queued
    // actions to the outer run.
    const bool nested = scripts.running();
    engine.caller->callFunction(engine, object, method, args, argCount);
    if (!nested) player.runActions();
}

Rect stageBounds(const DisplayObject& instance) {
    return boundsUnder(instance, composition::instanceToStage(instance));
}

void setFocus(Player& player, DisplayObject* instance) {
    FocusRecord& focus = player.focus;
    DisplayObject* old = focus.focusedObject;
    // The field losing the focus hides its caret and selection; the one gaining it shows
    // them.
    if (focus.focusedTextField) focus.focusedTextField->dirty = 1;
    if (instance && instance->kind() == kindEditText) instance->dirty = 1;
    focus.focusedTextField = nullptr;
    focus.focusedObject = instance;
    if (instance && instance->kind() == kindEditText) focus.focusedTextField = instance;
    // The record is rewritten even when the instance does not change, so focusBounds follows an
    // instance that has moved.
    focus.focusBounds = instance ? stageBounds(*instance) : Rect{};
    // Giving the focus to the instance that already holds it refreshes the record and redraw but
    // sends no notifications.
    if (old == instance) return;
    // The values are made first: a handler may remove either instance.
    ScriptValue oldValue = instanceValue(player, old);
    ScriptValue newValue = instanceValue(player, instance);
    tellInstance(player, old, "onKillFocus", &newValue, 1);
    tellInstance(player, instance, "onSetFocus", &oldValue, 1);
    // The Selection listeners get the old instance and then the new one, each null when absent.
    ScriptValue both[2] = {oldValue, newValue};
    broadcastToGlobal(player, "Selection", "onSetFocus", both, 2);
}

void forgetFocusWithin(Player& player, const DisplayObject& instance) {
    FocusRecord& focus = player.focus;
    // The walk up from the focused instance catches the removed instance itself or any of its
    // descendants, and clears the whole record.
    for (const DisplayObject* node = focus.focusedObject; node; node = node->parent) {
        if (node == &instance) {
            focus = FocusRecord{};
            return;
        }
    }
    // Reached only when focusedObject lies outside the removed subtree: the text field alone is
    // dropped, keeping focusedObject and its bounds.
    for (const DisplayObject* node = focus.focusedTextField; node; node = node->parent) {
        if (node == &instance) {
            focus.focusedTextField = nullptr;
            return;
        }
    }
}

Rect focusRectangle(Player& player, const Matrix& stageMatrix) {
    const DisplayObject* instance = player.focus.focusedObject;
    // A focused text field gets no rectangle, and neither does an instance that is hidden itself
    // or under a hidden ancestor.
    if (!instance || instance == player.focus.focusedTextField || !shownWithAncestors(*instance)) return Rect{};
    // The instance's own focusRect decides when it is zero or more (0 hides, positive shows); a
    // negative value defers to the player's setting.
    const bool shown = instance->focusRect >= 0 ? instance->focusRect != 0 : player.focusRect;
    if (!shown) return Rect{};
    Matrix full;
    // The instance-to-stage matrix is combined with the given stage matrix, so the bounds come out
    // in the target space.
    matrixConcat(composition::instanceToStage(*instance), stageMatrix, full);
    return boundsUnder(*instance, full);
}

}  // namespace vexa
