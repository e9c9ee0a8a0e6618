// Names the engine compares by identity, interned once per player.
#pragma once

#include "script/values/name_atom.h"

namespace vexa {

struct PlayerAtoms {
    NameAtom* callee = nullptr;
    NameAtom* caller = nullptr;
    NameAtom* prototype = nullptr;
    NameAtom* thisName = nullptr;       // "this"
    NameAtom* superName = nullptr;      // "super"
    NameAtom* Object = nullptr;
    NameAtom* constructor = nullptr;
    NameAtom* proto = nullptr;          // "__proto__"
    NameAtom* arguments = nullptr;
    NameAtom* constructorLink = nullptr;  // "__constructor__"
    NameAtom* Function = nullptr;
    NameAtom* length = nullptr;
    // Used by lookups and conversions.
    NameAtom* resolve = nullptr;        // "__resolve"
    NameAtom* toString = nullptr;
    NameAtom* valueOf = nullptr;
};

// Interns every name above (one reference each); false when memory ran out.
bool internPlayerAtoms(AtomTable& table, PlayerAtoms& atoms);
void releasePlayerAtoms(PlayerAtoms& atoms);

}  // namespace vexa
