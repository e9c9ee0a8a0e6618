// The player's clip bridge: what script objects ask of clips (the access rule, clip
// members, clip property names assigned, clips found again by path), installed into the
// script engine by PlayerScripts for the life of the player.
#pragma once

#include "script/script_hooks.h"

namespace vexa {

class Player;

class PlayerClips final : public ClipBridge {
public:
    explicit PlayerClips(Player& player) : player_(player) {}

    // The cross-movie access rule, asked only while several security domains exist.
    bool canAccess(ScriptEngine& engine, ScriptObject* object) override;
    ScriptObject* findClipByPath(ScriptEngine& engine, std::string_view dotPath) override;
    std::string targetPath(ScriptEngine& engine, ScriptObject* clipObject) override;
    // After a clip's own slots: _global, _root, _parent, level names, child instance
    // names, then the clip property names.
    bool getClipMember(ScriptEngine& engine, ScriptObject* clipObject, NameAtom* name, ScriptValue& out) override;
    // Names that begin with an underscore and the names of the clip's children.
    bool mayAnswer(ScriptEngine& engine, ScriptObject* clipObject, NameAtom* name) override;
    // A clip property name writes the property.
    bool setClipMember(ScriptEngine& engine, ScriptObject* clipObject, NameAtom* name,
                       const ScriptValue& value) override;

    // A clip's object takes the prototype of the global MovieClip class when it has none.
    bool attachClipPrototype(ScriptEngine& engine, ScriptObject* clipObject) override;

    // Text fields bound to the variable follow it at once.
    void variableChanged(ScriptEngine& engine, ScriptObject* clipObject, NameAtom* name) override;

private:
    // Past the common case of the two above.
    [[gnu::noinline]] bool anyClipMember(ScriptEngine& engine, ScriptObject* clipObject, NameAtom* name,
                                         ScriptValue& out);
    [[gnu::noinline]] bool setAnyClipMember(ScriptEngine& engine, ScriptObject* clipObject, NameAtom* name,
                                            const ScriptValue& value);

    Player& player_;
};

}  // namespace vexa
