#include "player/clip_names.h"

#include <string_view>

namespace vexa {
namespace {

constexpr std::string_view kPropertyNames[kClipPropertyCount] = {
    "_x",          "_y",           "_xscale", "_yscale",   "_currentframe", "_totalframes", "_alpha", "_visible",
    "_width",      "_height",      "_rotation", "_target", "_framesloaded", "_name",        "_droptarget",
    "_url",        "_highquality", "_focusrect", "_soundbuftime", "_quality", "_xmouse",    "_ymouse",
};

// The longest property name: longer names need no comparison.
constexpr size_t kLongestPropertyName = 14;

}  // namespace

bool ClipNames::intern(AtomTable& table) {
    bool ok = true;
    auto name = [&](AtomRef& atom, std::string_view text) {
        if (!atom) atom = AtomRef::adopt(internText(table, text));
        ok = ok && atom != nullptr;
    };
    for (int i = 0; i < kClipPropertyCount; ++i) name(properties[i], kPropertyNames[i]);
    name(root, "_root");
    name(parent, "_parent");
    name(global, "_global");
    name(lockRoot, "_lockroot");
    return ok;
}

int ClipNames::propertyIndex(NameAtom* name, bool exact) const {
    if (!name || name->length < 2 || name->length > kLongestPropertyName || name->text()[0] != '_') return -1;
    // The names are lower case: their folded atoms are themselves.
    NameAtom* wanted = exact ? name : foldedAtom(name);
    for (int i = 0; i < kClipPropertyCount; ++i) {
        if (properties[i].get() == wanted) return i;
    }
    return -1;
}

}  // namespace vexa
