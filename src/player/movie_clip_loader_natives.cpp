#include "player/movie_clip_loader_natives.h"

#include <cmath>
#include <string>

#include "movie/levels.h"
#include "player/clip_natives.h"
#include "player/load_requests.h"
#include "player/player.h"
#include "player/player_scripts.h"
#include "player/target_paths.h"
#include "script/builtins/native_helpers.h"
#include "script/interpreter/core_objects.h"
#include "script/native_call.h"
#include "script/objects/object_members.h"
#include "script/objects/script_object.h"
#include "script/script_engine.h"
#include "script/values/conversions.h"
#include "script/values/name_atom.h"

namespace vexa {

namespace {

enum LoaderMethod : uint32_t { kConstructor = 0, kLoadClip = 100, kGetProgress = 101, kUnloadClip = 102 };

void setNamed(ScriptEngine& engine, ScriptObject* object, std::string_view name, const ScriptValue& value,
              uint32_t flags) {
    AtomRef atom = AtomRef::adopt(internText(engine.atoms, name));
    if (atom.get()) setMember(engine, object, atom.get(), value, flags);
}

// The loader hears its own events first: its listener list starts with itself.
void construct(NativeCall& call, ScriptObject* self) {
    if (!call.constructing) return;
    ScriptEngine& engine = call.engine;
    ScriptObject* listeners = newArray(engine);
    if (!listeners) return;
    const ScriptValue list = ScriptValue::retainObject(listeners);
    appendElement(engine, listeners, ScriptValue::retainObject(self));
    setNamed(engine, self, "_listeners", list, kPropertyNotEnumerated | kPropertyProtected | kPropertyVersion6);
}

// The target argument as a load target text: "_level" and its number for a level number
// or a level's clip, the dot-form path of another clip, or a path text as it is. Empty
// when it names nothing a movie can go to.
std::string targetText(NativeCall& call, uint32_t index) {
    const ScriptValue& value = call.arg(index);
    ScriptEngine& engine = call.engine;
    if (value.isNumber()) {
        const double level = value.asNumber();
        if (!(level >= 0 && level < kFirstReservedLevel) || std::floor(level) != level) return {};
        return "_level" + std::to_string(static_cast<int32_t>(level));
    }
    if (value.isObject() || value.isClip()) {
        ScriptObject* object = referencedObject(engine, value);
        DisplayObject* clip = object ? object->clip : nullptr;
        if (!clip) return {};
        if (isLevelRoot(*clip)) return "_level" + std::to_string(levelNumberOf(*clip));
        return targetPath(*clip, '.');
    }
    return value.isString() ? convertToString(engine, value) : std::string();
}

// {bytesLoaded, bytesTotal} of the clip or level the target names: the counts of the
// movie it plays, as getBytesLoaded and getBytesTotal give them.
void getProgress(NativeCall& call, Player& player) {
    const std::string target = targetText(call, 0);
    if (target.empty()) return;
    ScriptObject* root = player.scripts().clipObject(player.rootMovie().clip);
    ScriptObject* object = root ? resolveTarget(player, root, target, kTargetClipsOnly) : nullptr;
    if (!object || !object->clip) return;
    const ClipByteCounts counts = clipByteCounts(*object->clip);
    ScriptEngine& engine = call.engine;
    ScriptObject* result = newPlainObject(engine);
    if (!result) return;
    call.result = ScriptValue::retainObject(result);
    setNamed(engine, result, "bytesLoaded", ScriptValue::number(counts.loaded), 0);
    setNamed(engine, result, "bytesTotal", ScriptValue::number(counts.total), 0);
}

}  // namespace

void movieClipLoaderClass(NativeCall& call) {
    Player* player = call.engine.player;
    ScriptObject* self = thisObject(call);
    if (!player || !self) return;
    ScriptEngine& engine = call.engine;
    LoadRequests& loads = player->scripts().loads();
    switch (call.method) {
    case kConstructor: construct(call, self); return;
    case kLoadClip: {
        if (call.argCount < 2) return;
        const std::string url = convertToString(engine, call.arg(0));
        if (scriptStopped(engine)) return;
        const std::string target = targetText(call, 1);
        if (scriptStopped(engine)) return;
        call.result = ScriptValue::boolean(!target.empty() && loads.loadClip(self, url, target));
        return;
    }
    case kGetProgress:
        if (call.argCount >= 1) getProgress(call, *player);
        return;
    case kUnloadClip: {
        if (call.argCount < 1) return;
        const std::string target = targetText(call, 0);
        if (target.empty() || scriptStopped(engine)) {
            call.result = ScriptValue::boolean(false);
            return;
        }
        // An empty URL empties the clip or unloads the level, as loadMovie ("") does.
        loads.getURL(engine, nullptr, "", target, kLoadIntoTarget);
        call.result = ScriptValue::boolean(true);
        return;
    }
    default: return;
    }
}

}  // namespace vexa
