/*
 * Interns the numbered clip property names and the special target path names into the atom table,
 * and marks each property atom with its number so a name gives its property index directly. Atoms
 * already held are kept, so calling it again only retries the names that failed before.
 */
#include "player/clip_names.h"

#include <string_view>

namespace vexa {
namespace {

constexpr std::string_view kPropertyNames[kClipPropertyCount] = {
    "_x",          "_y",           "_xscale", "_yscale",   "_currentframe", "_totalframes", "_alpha", "_visible",
    "_width",      "_height",      "_rotation", "_target", "_framesloaded", "_name",        "_droptarget",
    "_url",        "_highquality", "_focusrect", "_soundbuftime", "_quality", "_xmouse",    "_ymouse",
};

}  // namespace

bool ClipNames::intern(AtomTable& table) {
    bool ok = true;
    auto name = [&](AtomRef& atom, std::string_view text) {
        if (!atom) atom = AtomRef::adopt(internText(table, text));
        // One failed name makes the result false, but the rest are still interned.
        ok = ok && atom != nullptr;
    };
    for (int i = 0; i < kClipPropertyCount; ++i) {
        name(properties[i], kPropertyNames[i]);
        if (properties[i]) properties[i]->clipProperty = static_cast<int8_t>(i);
    }
    name(root, "_root");
    name(parent, "_parent");
    name(global, "_global");
    name(movieClip, "MovieClip");
    name(button, "Button");
    name(textField, "TextField");
    return ok;
}

}  // namespace vexa
