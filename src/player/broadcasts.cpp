/*
 * Calls an object's broadcastMessage through the script engine's caller, with the event name
 * placed before the given arguments. broadcastToGlobal finds the broadcaster by name on the global
 * object and hands it to broadcastFrom. Queued actions run only when no script was already
 * running, so nested broadcasts leave them to the outer call.
 */
#include "player/broadcasts.h"

#include "base/pool_containers.h"
#include "player/player.h"
#include "player/player_scripts.h"
#include "script/interpreter/core_objects.h"
#include "script/objects/object_members.h"
#include "script/objects/script_object.h"
#include "script/values/conversions.h"
#include "script/values/string_values.h"

namespace vexa {
namespace {

// Interns the name and reads the member; when no atom is made, the result is an empty ScriptValue.
ScriptValue memberNamed(ScriptEngine& engine, ScriptObject* object, std::string_view name) {
    AtomRef atom = AtomRef::adopt(internText(engine.atoms, name));
    return atom ? getMember(engine, object, atom.get(), false) : ScriptValue();
}

}  // namespace

bool broadcastToGlobal(Player& player, std::string_view objectName, std::string_view eventName,
                       const ScriptValue* args, uint32_t argCount) {
    ScriptEngine& engine = player.scripts().engine;
    if (!engine.core.global) return false;
    ScriptValue objectValue = memberNamed(engine, engine.core.global, objectName);
    return broadcastFrom(player, objectValue.isObject() ? objectValue.asObject() : nullptr, eventName, args,
                         argCount);
}

bool broadcastFrom(Player& player, ScriptObject* object, std::string_view eventName, const ScriptValue* args,
                   uint32_t argCount) {
    PlayerScripts& scripts = player.scripts();
    ScriptEngine& engine = scripts.engine;
    // No broadcaster, no caller or disabled actions give false without calling anything.
    if (!object || !engine.caller || !player.actionsEnabled) return false;
    ScriptValue broadcast = memberNamed(engine, object, "broadcastMessage");
    PoolVector<ScriptValue> list;
    // The list is the event name followed by argCount arguments; if it cannot be built, false is
    // returned and nothing is called.
    if (!whileMemoryLasts([&] {
            list.push_back(makeString(engine, eventName));
            list.insert(list.end(), args, args + argCount);
        })) {
        return false;
    }
    // Checked before the call, so a broadcast made from inside a running script does not run the
    // actions that script queued.
    const bool nested = scripts.running();
    ScriptValue result =
        engine.caller->callFunction(engine, object, broadcast, list.data(), static_cast<uint32_t>(list.size()));
    if (!nested) player.runActions();
    return toBoolean(engine, result);
}

}  // namespace vexa
