/*
 * Finds the clips the MovieClip natives act on: the receiver of a call, or a clip an argument
 * names. An argument names a clip either as a clip value or object, or as a target path resolved
 * from the receiver. Each clip is passed on only when the access rule admits its object.
 */
#include "player/clip_natives.h"

#include <string>

#include "movie/display_object.h"
#include "player/player.h"
#include "player/player_scripts.h"
#include "player/target_paths.h"
#include "script/builtins/native_helpers.h"
#include "script/objects/script_object.h"
#include "script/values/conversions.h"

namespace vexa {
namespace {

DisplayObject* admittedClip(ScriptEngine& engine, ScriptObject* object) {
    // Null for a null object, an object with no clip, or one the access rule refuses.
    return object && object->clip && accessAdmitted(engine, object) ? object->clip : nullptr;
}

}  // namespace

PlayerScripts& scriptsOf(NativeCall& call) { return call.engine.player->scripts(); }

ObjectPin thisClip(NativeCall& call) {
    if (!call.engine.player) return ObjectPin();
    ScriptObject* object = thisObject(call);
    DisplayObject* clip = admittedClip(call.engine, object);
    return clip && clip->isClip() ? ObjectPin::retain(object) : ObjectPin();
}

DisplayObject* clipArgument(NativeCall& call, uint32_t index) {
    const ScriptValue& value = call.arg(index);
    ScriptEngine& engine = call.engine;
    if (value.isObject() || value.isClip()) return admittedClip(engine, referencedObject(engine, value));
    // A string resolves only when there is a player and a receiver with a clip to start from; any
    // other kind of value names no clip.
    if (!value.isString() || !call.engine.player) return nullptr;
    ScriptObject* from = thisObject(call);
    if (!from || !from->clip) return nullptr;
    const std::string path = convertToString(engine, value);
    return admittedClip(engine, resolveTarget(*call.engine.player, from, path, 0));
}

}  // namespace vexa
