// The player's clip bridge: what script objects ask of clips, installed into the script
// engine by PlayerScripts for the life of the player.
#pragma once

#include "script/script_hooks.h"

namespace vexa {

class PlayerClips final : public ClipBridge {
public:
    // The cross-movie access rule. Code and objects of one security domain (the library
    // level registers none) have nothing to keep apart: everything is admitted.
    bool canAccess(ScriptEngine& engine, ScriptObject* object) override;

    // Later: clip lookup by target path, target paths, the clip members (_root, _parent,
    // _global, level names, child instance names, the clip properties), the MovieClip
    // prototype and text fields bound to variables answer here. Until they exist the
    // interface's defaults (an engine without clips) hold.
};

}  // namespace vexa
