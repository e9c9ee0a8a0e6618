#include "player/player_clips.h"

#include "script/script_engine.h"

namespace vexa {

bool PlayerClips::canAccess(ScriptEngine& engine, ScriptObject* object) {
    if (!engine.severalDomains) return true;
    // Later: the running code's domain against the domain of the object's movie, the
    // movies that domain allowed, the own-root and old-version exceptions.
    return true;
}

}  // namespace vexa
