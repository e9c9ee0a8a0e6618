/*
 * Interns the fixed names the engine compares by identity into a player's atom table. One visitor
 * pairs each PlayerAtoms field with its text, so the field list and the texts stay in one place,
 * and the interning pass fills only the fields that are still empty.
 */
#include "script/player_atoms.h"

namespace vexa {
namespace {

template <typename Visit>
void forEachAtom(PlayerAtoms& a, Visit visit) {
    visit(a.callee, "callee");
    visit(a.caller, "caller");
    visit(a.prototype, "prototype");
    visit(a.thisName, "this");
    visit(a.superName, "super");
    visit(a.Object, "Object");
    visit(a.constructor, "constructor");
    visit(a.proto, "__proto__");
    visit(a.arguments, "arguments");
    visit(a.constructorLink, "__constructor__");
    visit(a.Function, "Function");
    visit(a.length, "length");
    visit(a.resolve, "__resolve");
    visit(a.toString, "toString");
    visit(a.valueOf, "valueOf");
}

}  // namespace

bool internPlayerAtoms(AtomTable& table, PlayerAtoms& atoms) {
    bool ok = true;
    forEachAtom(atoms, [&](AtomRef& atom, const char* text) {
        // A field that already holds an atom is kept, so a second call interns only the names an
        // earlier call failed to make.
        if (!atom) atom = AtomRef::adopt(internText(table, text));
        // ok turns false at the first missing name but the pass goes on, so every other name is
        // still interned.
        ok = ok && atom != nullptr;
    });
    return ok;
}

}  // namespace vexa
