#include "script/builtins/class_registry.h"

#include "base/pool_objects.h"

namespace vexa {
namespace {

ClassRegistration* findRegistration(ScriptEngine& engine, NameAtom* name) {
    const bool exact = engine.running.isCurrentMovieV7;
    for (ClassRegistration& entry : engine.classRegistry) {
        if (namesEqual(entry.name, name, exact)) return &entry;
    }
    return nullptr;
}

}  // namespace

bool registerClass(ScriptEngine& engine, NameAtom* name, const ScriptValue& constructor) {
    if (!name) return false;
    ClassRegistration* entry = findRegistration(engine, name);
    if (constructor.isNull() || constructor.isUndefined()) {
        if (entry) engine.classRegistry.erase(engine.classRegistry.begin() + (entry - engine.classRegistry.data()));
        return true;
    }
    if (entry) {
        entry->constructor = constructor;
        return true;
    }
    return whileMemoryLasts([&] { engine.classRegistry.push_back(ClassRegistration{AtomRef::retain(name), constructor}); });
}

ScriptValue registeredClass(ScriptEngine& engine, NameAtom* name) {
    ClassRegistration* entry = name ? findRegistration(engine, name) : nullptr;
    return entry ? entry->constructor : ScriptValue();
}

}  // namespace vexa
