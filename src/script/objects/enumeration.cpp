/*
 * Gathers the names a for-in loop visits by walking the object and then its prototypes, skipping
 * slots marked not enumerated and any name already met nearer the object.
 */
#include <unordered_set>

#include "script/objects/object_members.h"
#include "script/objects/property_table.h"
#include "script/script_engine.h"
#include "script/values/string_values.h"

namespace vexa {

void enumerate(ScriptEngine& engine, ScriptObject* object, std::vector<ScriptValue>& names) {
    const bool exact = engine.running.isCurrentMovieV7;
    std::unordered_set<NameAtom*> seen;
    int step = 0;
    for (ScriptObject* current = object; current; current = nextPrototype(engine, current), ++step) {
        // Past the walk limit the engine aborts; the names gathered so far stay in the vector.
        if (step >= kPrototypeWalkLimit) {
            engine.abort = true;
            return;
        }
        // Dense elements have no slots, so they are turned into index slots first and can then be
        // listed.
        if (current->denseValues) materializeElements(current);
        for (PropertySlot* slot = current->firstProperty; slot; slot = slot->next) {
            if (slot->flags & kPropertyNotEnumerated) continue;
            // Outside exact mode names are keyed by their folded atom, so spellings that fold
            // alike count once and the first one met is pushed.
            NameAtom* key = exact ? slot->name : foldedAtom(slot->name);
            if (!seen.insert(key).second) continue;
            names.push_back(makeStringFromAtom(engine, slot->name));
        }
    }
}

}  // namespace vexa
