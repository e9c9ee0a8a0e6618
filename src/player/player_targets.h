// The interpreter's target bridge over the player: target paths, clip properties, child
// names for enumeration, and the clips preloaded into registers.
#pragma once

#include "script/interpreter/script_bridges.h"

namespace vexa {

class Player;

class PlayerTargets final : public TargetBridge {
public:
    explicit PlayerTargets(Player& player) : player_(player) {}

    ScriptObject* resolveTarget(ScriptEngine& engine, ScriptObject* start, std::string_view path,
                                uint32_t flags) override;
    std::string targetPath(ScriptEngine& engine, ScriptObject* clip, char separator) override;
    int findPropertyIndex(ScriptEngine& engine, NameAtom* name) override;
    ScriptValue getProperty(ScriptEngine& engine, ScriptObject* clip, int index) override;
    void setProperty(ScriptEngine& engine, ScriptObject* clip, int index, const ScriptValue& value) override;
    void childNames(ScriptEngine& engine, ScriptObject* clip, std::vector<ScriptValue>& out) override;
    ScriptObject* rootOf(ScriptEngine& engine, ScriptObject* clip) override;
    ScriptObject* parentOf(ScriptEngine& engine, ScriptObject* clip) override;
    bool isLibraryClip(ScriptEngine& engine, ScriptObject* clip) override;

private:
    Player& player_;
};

}  // namespace vexa
