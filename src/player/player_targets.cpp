/*
 * Implements the interpreter's target bridge by forwarding each call to player-level helpers
 * through the stored Player reference. Script objects reach display objects through their clip
 * field, and display objects come back as script objects through the player's clipObject lookup; a
 * null object or a missing clip gives an empty string, a null object, false or no output.
 */
#include "player/player_targets.h"

#include "movie/display_object.h"
#include "player/clip_properties.h"
#include "player/player.h"
#include "player/player_scripts.h"
#include "player/target_paths.h"
#include "script/values/string_values.h"

namespace vexa {

ScriptObject* PlayerTargets::resolveTarget(ScriptEngine&, ScriptObject* start, std::string_view path,
                                           uint32_t flags) {
    return vexa::resolveTarget(player_, start, path, flags);
}

std::string PlayerTargets::targetPath(ScriptEngine&, ScriptObject* clip, char separator) {
    // A null object, or one whose clip is gone, gives an empty path.
    return clip && clip->clip ? vexa::targetPath(*clip->clip, separator) : std::string();
}

int PlayerTargets::findPropertyIndex(ScriptEngine& engine, NameAtom* name) {
    // The running movie's isCurrentMovieV7 flag is passed along, so the index found for a name can
    // depend on it.
    return player_.scripts().clipNames().propertyIndex(name, engine.running.isCurrentMovieV7);
}

ScriptValue PlayerTargets::getProperty(ScriptEngine&, ScriptObject* clip, int index) {
    return getClipProperty(player_, clip, index);
}

void PlayerTargets::setProperty(ScriptEngine&, ScriptObject* clip, int index, const ScriptValue& value) {
    setClipProperty(player_, clip, index, value);
}

void PlayerTargets::childNames(ScriptEngine& engine, ScriptObject* clip, std::vector<ScriptValue>& out) {
    if (!clip || !clip->clip) return;
    for (DisplayObject* child = clip->clip->firstChild; child; child = child->next) {
        // Children are visited in sibling order. Unnamed ones and those reachableByName rejects
        // are skipped, and out is appended to, never cleared.
        if (reachableByName(*child) && !child->name.empty()) out.push_back(makeString(engine, child->name));
    }
}

ScriptObject* PlayerTargets::rootOf(ScriptEngine&, ScriptObject* clip) {
    DisplayObject* root = clip && clip->clip ? scriptRootOf(player_, clip->clip) : nullptr;
    return root ? player_.scripts().clipObject(root) : nullptr;
}

ScriptObject* PlayerTargets::parentOf(ScriptEngine&, ScriptObject* clip) {
    DisplayObject* parent = clip ? parentClipOf(clip->clip) : nullptr;
    return parent ? player_.scripts().clipObject(parent) : nullptr;
}

// A null object gives false; otherwise inLibraryLevel decides from the object's clip.
bool PlayerTargets::isLibraryClip(ScriptEngine&, ScriptObject* clip) { return clip && inLibraryLevel(clip->clip); }

}  // namespace vexa
