// Names the engine compares by identity, interned once per player.
#pragma once

#include "script/values/name_atom.h"

namespace vexa {

struct PlayerAtoms {
    AtomRef callee;
    AtomRef caller;
    AtomRef prototype;
    AtomRef thisName;         // "this"
    AtomRef superName;        // "super"
    AtomRef Object;
    AtomRef constructor;
    AtomRef proto;            // "__proto__"
    AtomRef arguments;
    AtomRef constructorLink;  // "__constructor__"
    AtomRef Function;
    AtomRef length;
    // Used by lookups and conversions.
    AtomRef resolve;          // "__resolve"
    AtomRef toString;
    AtomRef valueOf;
};

// Interns every name above; false when memory ran out.
bool internPlayerAtoms(AtomTable& table, PlayerAtoms& atoms);

}  // namespace vexa
