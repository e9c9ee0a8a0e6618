/*
 * Keeps the class registry as a list in the engine that pairs retained name atoms with
 * constructors. Lookups scan it in order and compare names either exactly or ignoring case, as the
 * caller asks; the two-argument calls take that choice from the running movie.
 */
#include "script/builtins/class_registry.h"

#include "base/pool_objects.h"

namespace vexa {
namespace {

// A linear scan that returns the first entry whose name matches under the chosen comparison, or
// null when none does.
ClassRegistration* findRegistration(ScriptEngine& engine, NameAtom* name, bool exact) {
    for (ClassRegistration& entry : engine.classRegistry) {
        if (namesEqual(entry.name, name, exact)) return &entry;
    }
    return nullptr;
}

}  // namespace

bool registerClass(ScriptEngine& engine, NameAtom* name, const ScriptValue& constructor) {
    if (!name) return false;
    ClassRegistration* entry = findRegistration(engine, name, engine.running.isCurrentMovieV7);
    if (constructor.isNull() || constructor.isUndefined()) {
        // The entry pointer is turned back into an index so it can be erased. Removing a name that
        // has no entry still returns true.
        if (entry) engine.classRegistry.erase(engine.classRegistry.begin() + (entry - engine.classRegistry.data()));
        return true;
    }
    if (entry) {
        entry->constructor = constructor;
        return true;
    }
    // The atom is retained so that the entry holds its own reference to the name.
    return whileMemoryLasts([&] { engine.classRegistry.push_back(ClassRegistration{AtomRef::retain(name), constructor}); });
}

ScriptValue registeredClass(ScriptEngine& engine, NameAtom* name) {
    return registeredClass(engine, name, engine.running.isCurrentMovieV7);
}

ScriptValue registeredClass(ScriptEngine& engine, NameAtom* name, bool exact) {
    ClassRegistration* entry = name ? findRegistration(engine, name, exact) : nullptr;
    return entry ? entry->constructor : ScriptValue();
}

}  // namespace vexa
