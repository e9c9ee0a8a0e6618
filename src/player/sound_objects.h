// The state behind the script Sound objects (class 500): the target clip, the attached
// sound's export name or the MP3 file loaded, and the number completions are reported
// under. An object keeps
// its number in nativeData; its finalizer lets the state go.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "movie/character_dictionary.h"
#include "player/loaded_sound_stream.h"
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
    // A loaded MP3 file: its bytes, the sound over them (no data until it has arrived)
    // and the progress of its load (-1: not known).
    std::vector<uint8_t> loadedBytes;
    SoundDef loaded;
    bool streaming = false;        // plays while it loads
    std::unique_ptr<LoadedSoundStream> stream;  // the streaming load's frames
    int64_t bytesLoaded = -1;
    int64_t bytesTotal = -1;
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
// The progress of a loadSound into the Sound object.
void reportSoundProgress(Player& player, ScriptObject* object, int64_t bytesLoaded, int64_t bytesTotal);
// The bytes of a loadSound so far (the whole file up to now): a streaming load plays
// them as they come.
void soundBytesArrived(Player& player, ScriptObject* object, std::string_view bytes);
// The file of a loadSound has arrived (or failed: arrived false): the object takes it as
// its sound, fills id3 and hears onID3 and onLoad.
void deliverLoadedSound(Player& player, ScriptObject* object, std::string_view bytes, bool arrived);
// Calls onSoundComplete on the Sound objects whose sounds ended since the last call.
void dispatchSoundCompletions(Player& player);

}  // namespace vexa
