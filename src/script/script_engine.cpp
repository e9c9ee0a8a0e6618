#include "script/script_engine.h"

#include "script/objects/script_object.h"

namespace vexa {

ScriptEngine::ScriptEngine() : codePage(&systemCodePage()) { internPlayerAtoms(atoms, names); }

ScriptEngine::~ScriptEngine() {
    classRegistry.clear();
    destroyAllObjects(*this);
    names = PlayerAtoms();
}

}  // namespace vexa
