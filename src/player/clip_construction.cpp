/*
 * Runs the construction step of a clip. The properties of an init object held on the clip's
 * timeline thread are copied into the clip's script object. Then, if the symbol is exported under
 * a name with a callable registered class, the prototype and constructor links are set and the
 * constructor is called with the clip's object as this. Both steps run script, so the object is
 * pinned and pin->clip is checked afterwards to see whether the clip still exists.
 */
#include "player/clip_construction.h"

#include <vector>

#include "movie/display_object.h"
#include "movie/movie_stream.h"
#include "movie/timeline_thread.h"
#include "player/player_scripts.h"
#include "script/builtins/class_registry.h"
#include "script/objects/object_members.h"
#include "script/values/conversions.h"

namespace vexa {
namespace {

constexpr uint32_t kHidden = kPropertyNotEnumerated;

// 0 when the clip has no character or owner.
int32_t clipVersion(const DisplayObject& clip) {
    return clip.character && clip.character->owner ? clip.character->owner->version : 0;
}

// The constructor registered for the clip's symbol; undefined when there is none.
ScriptValue registeredConstructor(ScriptEngine& engine, const DisplayObject& clip) {
    const CharacterDef* symbol = clip.character;
    // Requires an exported symbol with a non-empty name and a non-empty class registry.
    if (!symbol || !symbol->exported || symbol->exportName.empty() || engine.classRegistry.empty()) return ScriptValue();
    AtomRef name = AtomRef::adopt(internText(engine.atoms, symbol->exportName));
    ScriptValue constructor = registeredClass(engine, name, clipVersion(clip) >= 7);
    ScriptObject* function = constructor.isObject() ? constructor.asObject() : nullptr;
    // Anything not a callable object counts as no constructor.
    return function && function->isCallable() ? constructor : ScriptValue();
}

}  // namespace

void holdInitObject(PlayerScripts& scripts, DisplayObject& clip, ScriptObject* initObject) {
    TimelineThread* thread = clip.thread;
    // Nothing is held without a thread, an init object, or access to it.
    if (!thread || !initObject || !accessAdmitted(scripts.engine, initObject)) return;
    // Retaining before releasing the old one keeps the count up when the same object is held
    // again.
    retainInternal(initObject);
    if (thread->initObject) releaseInternal(thread->initObject);
    thread->initObject = initObject;
}

void applyInitObject(PlayerScripts& scripts, DisplayObject& clip) {
    TimelineThread* thread = clip.thread;
    ScriptObject* init = thread ? thread->initObject : nullptr;
    if (!init) return;
    // Cleared first so that nothing run during the copy applies it again; the adopting pin takes
    // over the retain from holdInitObject and releases it on return.
    thread->initObject = nullptr;
    ObjectPin held = ObjectPin::adopt(init);
    ScriptEngine& engine = scripts.engine;
    ScriptObject* object = scripts.clipObject(&clip);
    if (!object) return;
    ObjectPin pin = ObjectPin::retain(object);
    // The names a for-in loop over it gives, each written as a script would.
    std::vector<ScriptValue> names;
    enumerate(engine, init, names);
    for (ScriptValue& name : names) {
        NameAtom* atom = toAtom(engine, name);
        // Stops on an abort, when a setter has removed the clip, or at a name that gives no atom.
        if (!atom || engine.abort || !pin->clip) break;
        setMember(engine, object, atom, getMember(engine, init, atom, false));
    }
}

void constructClip(PlayerScripts& scripts, DisplayObject& clip) {
    ScriptEngine& engine = scripts.engine;
    ScriptObject* object = scripts.clipObject(&clip);
    if (!object) return;
    ObjectPin pin = ObjectPin::retain(object);
    // Init properties go in before the constructor runs, so the constructor sees them.
    applyInitObject(scripts, clip);
    if (!pin->clip || engine.abort) return;
    ScriptValue constructor = registeredConstructor(engine, clip);
    // Without a caller in the engine the constructor cannot be invoked.
    if (constructor.isUndefined() || !engine.caller) return;
    ScriptObject* function = constructor.asObject();
    ScriptValue prototype = getMember(engine, function, engine.names.prototype, false);
    // A prototype that is not an object leaves the clip's own prototype link as it was.
    if (prototype.isObject()) setMember(engine, object, engine.names.proto, prototype, kHidden);
    setMember(engine, object, engine.names.constructorLink, constructor, kHidden | kPropertyVersion6);
    // While the constructor runs the clip cannot be removed.
    clip.underConstruction = 1;
    engine.caller->callFunction(engine, object, constructor, nullptr, 0);
    // Reset through the pin, because the constructor may have removed the clip.
    if (pin->clip) pin->clip->underConstruction = 0;
}

}  // namespace vexa
