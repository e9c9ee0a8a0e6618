/*
 * Reads and calls script members of display instances for the mouse code. objectOf gives an
 * instance's script object only when the instance has a thread. memberNamed interns the name and
 * looks up the member, including inherited ones. instanceFlag, hitAreaOf and callInstanceHandler
 * pin the object so it stays alive while script code may run during the lookup or call.
 */
#include "player/instance_members.h"

#include "movie/display_object.h"
#include "player/player.h"
#include "player/player_scripts.h"
#include "script/objects/object_members.h"
#include "script/objects/script_object.h"
#include "script/interpreter/core_objects.h"
#include "script/values/conversions.h"

namespace vexa {

namespace {

ScriptObject* objectOf(Player& player, DisplayObject& instance) {
    // Instances without a thread get no object, so their flags read as the fallback and their
    // handlers are not called.
    return instance.thread ? player.scripts().clipObject(&instance) : nullptr;
}

}  // namespace

ScriptValue memberNamed(ScriptEngine& engine, ScriptObject* object, std::string_view name) {
    AtomRef atom = AtomRef::adopt(internText(engine.atoms, name));
    // The default ScriptValue, undefined, is returned when the name cannot be interned or there is
    // no object.
    return atom && object ? getMember(engine, object, atom.get(), false) : ScriptValue();
}

bool instanceFlag(Player& player, DisplayObject& instance, std::string_view name, bool fallback) {
    ScriptObject* object = objectOf(player, instance);
    if (!object) return fallback;
    ScriptEngine& engine = player.scripts().engine;
    ObjectPin pin = ObjectPin::retain(object);
    const ScriptValue value = memberNamed(engine, object, name);
    // Only undefined keeps the fallback; any other value, null and 0 included, goes through the
    // script boolean conversion.
    return value.isUndefined() ? fallback : toBoolean(engine, value);
}

DisplayObject* hitAreaOf(Player& player, DisplayObject& instance) {
    ScriptObject* object = objectOf(player, instance);
    if (!object) return nullptr;
    ScriptEngine& engine = player.scripts().engine;
    ObjectPin pin = ObjectPin::retain(object);
    const ScriptValue value = memberNamed(engine, object, "hitArea");
    // A hitArea that references no object, or an object with no clip, gives null.
    ScriptObject* area = value.isUndefined() ? nullptr : referencedObject(engine, value);
    return area ? area->clip : nullptr;
}

void callInstanceHandler(Player& player, DisplayObject& instance, std::string_view name) {
    PlayerScripts& scripts = player.scripts();
    ScriptEngine& engine = scripts.engine;
    ScriptObject* object = objectOf(player, instance);
    if (!object || !engine.caller || !player.actionsEnabled) return;
    ObjectPin pin = ObjectPin::retain(object);
    const ScriptValue method = memberNamed(engine, object, name);
    if (!method.isObject()) return;
    // The handler is called on the instance's object and also receives that same object as its one
    // argument.
    const ScriptValue self = objectValue(engine, object);
    const bool nested = scripts.running();
    engine.caller->callFunction(engine, object, method, &self, 1);
    // Only the outermost call runs the queued actions, so a handler reached from running script
    // does not run them early.
    if (!nested) player.runActions();
}

}  // namespace vexa
