// The state behind the script Sound objects (class 500): the target clip, the attached
// sound's export name and the number completions are reported under. An object keeps
// its number in nativeData; its finalizer lets the state go.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "movie/character_dictionary.h"
#include "script/objects/script_object.h"
#include "sound/sound_format.h"

namespace vexa {

class Player;
struct NativeCall;
struct ScriptEngine;

struct SoundObjectState {
    ScriptObject* self = nullptr;  // not counted: the finalizer ends the state first
    ObjectPin target;              // the clip's script object; none: the movie
    std::string attached;          // export name of the attached sound
};

struct SoundObjects {
    std::map<int32_t, SoundObjectState> states;
    int32_t nextNumber = 1;

    SoundObjectState* find(int32_t number) {
        auto it = states.find(number);
        return it == states.end() ? nullptr : &it->second;
    }
};

// The sound a sound character plays, over its bytes in the movie buffer.
SoundDef soundDefOf(const CharacterDef& sound);

// The natives of class 500.
void soundClass(NativeCall& call);
// Calls onSoundComplete on the Sound objects whose sounds ended since the last call.
void dispatchSoundCompletions(Player& player);

}  // namespace vexa
