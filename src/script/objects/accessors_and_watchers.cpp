/*
 * Attaches getter and setter pairs and watcher callbacks to named properties of script objects.
 * addAccessor reuses or makes the own slot, hangs a SlotAccessor on it and marks the object, which
 * the lookup and setter walks check. watch and unwatch keep one list of watchers per object,
 * matched by namesEqual, exactly only when isCurrentMovieV7 is set.
 */
#include <new>

#include "base/pool_objects.h"
#include "script/objects/object_members.h"
#include "script/objects/property_table.h"
#include "script/script_engine.h"

namespace vexa {

bool addAccessor(ScriptEngine& engine, ScriptObject* object, NameAtom* name, const ScriptValue& getter,
                 const ScriptValue& setter) {
    if (!object || !name) return false;
    PropertySlot* slot = findOwnSlot(engine, object, name);
    if (!slot) slot = addSlot(engine, object, name, 0);
    if (!slot) return false;
    // Bumping layoutEpoch voids the result that prototypesWithoutAccessors caches, since this
    // object may be a prototype that now holds an accessor.
    ++engine.layoutEpoch;
    // An existing accessor is reused, so a second call only replaces the getter and the setter.
    if (!slot->accessor) {
        slot->accessor = engineNew<SlotAccessor>();
        if (!slot->accessor) return false;
    }
    slot->accessor->getter = getter;
    slot->accessor->setter = setter;
    // The inherited-setter walk only searches prototypes with this flag set; this function only
    // ever sets it.
    object->hasAccessors = true;
    return true;
}

bool watch(ScriptEngine& engine, ScriptObject* object, NameAtom* name, const ScriptValue& callback,
           const ScriptValue& userData) {
    if (!object || !name) return false;
    if (!object->watchTable) {
        object->watchTable = new (std::nothrow) std::vector<Watcher>();
        if (!object->watchTable) return false;
    }
    const bool exact = engine.running.isCurrentMovieV7;
    // A watcher already on the name is updated in place, so each name keeps at most one watcher.
    for (Watcher& watcher : *object->watchTable) {
        if (namesEqual(watcher.name, name, exact)) {
            watcher.callback = callback;
            watcher.userData = userData;
            return true;
        }
    }
    // The watcher holds its own retained reference to the name.
    object->watchTable->push_back(Watcher{AtomRef::retain(name), callback, userData});
    return true;
}

bool unwatch(ScriptEngine& engine, ScriptObject* object, NameAtom* name) {
    if (!object || !name || !object->watchTable) return false;
    const bool exact = engine.running.isCurrentMovieV7;
    std::vector<Watcher>& watchers = *object->watchTable;
    for (size_t i = 0; i < watchers.size(); ++i) {
        if (namesEqual(watchers[i].name, name, exact)) {
            watchers.erase(watchers.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}

}  // namespace vexa
