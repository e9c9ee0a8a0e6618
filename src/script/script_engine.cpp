/*
 * Builds and ends the engine: construction interns the player atoms, and teardown empties the
 * class registry before ending every object, then drops the atoms and frees the zone offsets.
 */
#include "script/script_engine.h"

#include "base/pool_objects.h"
#include "script/builtins/local_time.h"
#include "script/objects/script_object.h"

namespace vexa {

ScriptEngine::ScriptEngine() : codePage(&systemCodePage()) { internPlayerAtoms(atoms, names); }

ScriptEngine::~ScriptEngine() {
    classRegistry.clear();
    destroyAllObjects(*this);
    names = PlayerAtoms();
    engineDelete(localTime);
}

}  // namespace vexa
