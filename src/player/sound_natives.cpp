#include <cmath>

#include "movie/display_object.h"
#include "movie/tag_dispatch.h"
#include "movie/timeline_thread.h"
#include "player/clip_natives.h"
#include "player/player.h"
#include "player/player_scripts.h"
#include "player/sound_objects.h"
#include "script/builtins/native_helpers.h"
#include "script/interpreter/core_objects.h"
#include "script/objects/object_members.h"
#include "script/values/conversions.h"
#include "script/values/number_text.h"
#include "script/values/string_values.h"
#include "sound/id3_reader.h"

namespace vexa {
namespace {

AtomRef nameAtom(ScriptEngine& engine, std::string_view name) { return AtomRef::adopt(internText(engine.atoms, name)); }

enum SoundMethod : uint32_t {
    kGetPan = 0,
    kGetTransform = 1,
    kGetVolume = 2,
    kSetPan = 3,
    kSetTransform = 4,
    kSetVolume = 5,
    kStop = 6,
    kAttachSound = 7,
    kStart = 8,
    kGetDuration = 9,
    kSetDuration = 10,
    kGetPosition = 11,
    kSetPosition = 12,
    kLoadSound = 13,
    kGetBytesLoaded = 14,
    kGetBytesTotal = 15,
    kConstructor = 16,
};

void finalizeSound(ScriptEngine& engine, ScriptObject*, uint32_t number) {
    if (engine.player) engine.player->soundObjects.states.erase(static_cast<int32_t>(number));
}

// The target clip, or null for the movie (also when the clip is gone).
DisplayObject* targetClip(const SoundObjectState& state) { return state.target ? state.target->clip : nullptr; }

SoundTransform& transformOf(Player& player, const SoundObjectState& state) {
    DisplayObject* clip = targetClip(state);
    return clip ? clip->soundTransform : player.soundTransform;
}

// The movie whose exports the object looks in: the target's, else the root movie.
MovieStream& movieOf(Player& player, const SoundObjectState& state) {
    DisplayObject* clip = targetClip(state);
    TimelineThread* holder = clip ? (clip->thread ? clip->thread : clip->clipHolder) : nullptr;
    return holder && holder->stream ? *holder->stream : player.rootMovie();
}

const CharacterDef* attachedSound(Player& player, const SoundObjectState& state) {
    if (state.attached.empty()) return nullptr;
    const CharacterDef* sound = findExported(movieOf(player, state), state.attached);
    return sound && sound->kind == kindSound ? sound : nullptr;
}

// 44.1 kHz samples (or samples at a rate shift) as whole milliseconds, rounded.
double milliseconds(int64_t samples, uint8_t format) {
    return std::floor(double(samples << soundRateShift(format)) / 44.1 + 0.5);
}

void setNumber(ScriptEngine& engine, ScriptObject* object, std::string_view name, double value) {
    AtomRef atom = nameAtom(engine, name);
    if (atom) setMember(engine, object, atom.get(), ScriptValue::number(value));
}

double numberMember(ScriptEngine& engine, ScriptObject* object, std::string_view name, double fallback) {
    AtomRef atom = nameAtom(engine, name);
    ScriptValue value;
    if (!atom || !findMember(engine, object, atom.get(), false, value) || value.isUndefined()) return fallback;
    return toNumber(engine, value);
}

// id3: the tags of an attached MP3 sound, comments also numbered in id3.COMM.
void fillId3(ScriptEngine& engine, ScriptObject* self, const SoundDef& sound) {
    if (soundCompression(sound.format) != kCompressionMp3 || !sound.data) return;
    ScriptObject* id3 = newPlainObject(engine);
    if (!id3) return;
    ScriptValue id3Value = ScriptValue::retainObject(id3);
    ScriptObject* comments = nullptr;
    ScriptValue commentsValue;
    int32_t commentCount = 0;
    for (const Id3Field& field : readId3(sound.data, sound.length)) {
        AtomRef key = nameAtom(engine, field.key);
        if (!key) return;
        ScriptValue text = makeString(engine, field.text);
        if (field.key != "COMM") {
            setMember(engine, id3, key.get(), text);
            continue;
        }
        if (!comments) {
            comments = newPlainObject(engine);
            if (!comments) return;
            commentsValue = ScriptValue::retainObject(comments);
            setMember(engine, id3, key.get(), commentsValue);
        }
        AtomRef index = nameAtom(engine, std::to_string(commentCount++));
        if (index) setMember(engine, comments, index.get(), text);
    }
    AtomRef name = nameAtom(engine, "id3");
    if (name) setMember(engine, self, name.get(), id3Value);
}

void construct(NativeCall& call, Player& player) {
    ScriptObject* self = thisObject(call);
    if (!call.constructing || !self) return;
    SoundObjectState state;
    state.self = self;
    if (call.argCount > 0) {
        DisplayObject* clip = clipArgument(call, 0);
        if (clip) state.target = ObjectPin::retain(player.scripts().clipObject(clip));
    }
    const int32_t number = player.soundObjects.nextNumber++;
    player.soundObjects.states[number] = std::move(state);
    self->classKind = kClassSound;
    self->nativeData = static_cast<uint32_t>(number);
    self->finalizer = finalizeSound;
}

void setPan(SoundTransform& t, int32_t pan) {
    t.ll = 100, t.lr = 0, t.rl = 0, t.rr = 100;
    if (pan >= 1) t.ll = 100 - pan;
    if (pan < 0) t.rr = 100 + pan;
}

int32_t panOf(const SoundTransform& t) {
    if (t.ll == 100) return t.rr == 100 ? 0 : std::abs(t.rr) - 100;
    return 100 - std::abs(t.ll);
}

void start(NativeCall& call, Player& player, const SoundObjectState& state, int32_t number) {
    const CharacterDef* sound = attachedSound(player, state);
    if (!sound) return;
    SoundInfo info;
    const double offset = numberArgument(call, 0);
    if (offset > 0) {
        info.flags |= kSoundInfoHasInPoint;
        info.inPoint = static_cast<uint32_t>(std::min(offset * 44100, 2147483647.0));
    }
    const double loops = numberArgument(call, 1);
    if (loops > 0) {
        info.flags |= kSoundInfoHasLoops;
        info.loopCount = static_cast<uint16_t>(std::min(loops, 65535.0));
    }
    // Without a target the root clip owns the sound, so the movie's transform applies.
    DisplayObject* owner = targetClip(state);
    if (!owner) owner = player.rootMovie().clip;
    player.soundMixer.start(soundDefOf(*sound), info, owner, sound->owner, number);
}

void stop(NativeCall& call, Player& player, const SoundObjectState& state) {
    DisplayObject* clip = targetClip(state);
    if (!clip) {
        player.soundMixer.stopAll();
        return;
    }
    if (call.argCount == 0) {
        player.soundMixer.stopOwner(clip);
        return;
    }
    const CharacterDef* sound = findExported(movieOf(player, state), convertToString(call.engine, call.arg(0)));
    if (sound && sound->kind == kindSound) player.soundMixer.stopOwnerSound(clip, soundDefOf(*sound));
}

}  // namespace

SoundDef soundDefOf(const CharacterDef& sound) {
    SoundDef def;
    def.format = sound.sound.format;
    def.sampleCount = sound.sound.sampleCount;
    def.seekSamples = sound.sound.seekSamples;
    def.data = sound.bytes();
    def.length = def.data ? sound.data.length : 0;
    return def;
}

void soundClass(NativeCall& call) {
    Player* player = call.engine.player;
    if (!player) return;
    if (call.method == kConstructor) return construct(call, *player);
    ScriptObject* self = thisObject(call);
    if (!self || self->classKind != kClassSound) return;
    const int32_t number = static_cast<int32_t>(self->nativeData);
    SoundObjectState* state = player->soundObjects.find(number);
    if (!state) return;
    ScriptEngine& engine = call.engine;
    SoundTransform& transform = transformOf(*player, *state);
    switch (call.method) {
    case kGetPan: call.result = ScriptValue::number(panOf(transform)); break;
    case kGetVolume: call.result = ScriptValue::number(transform.volume); break;
    case kSetPan:
        if (call.argCount > 0) setPan(transform, integerArgument(call, 0));
        break;
    case kSetVolume:
        if (call.argCount > 0) transform.volume = integerArgument(call, 0);
        break;
    case kGetTransform: {
        ScriptObject* object = newPlainObject(engine);
        if (!object) return;
        call.result = ScriptValue::retainObject(object);
        setNumber(engine, object, "ll", transform.ll);
        setNumber(engine, object, "lr", transform.lr);
        setNumber(engine, object, "rl", transform.rl);
        setNumber(engine, object, "rr", transform.rr);
        break;
    }
    case kSetTransform: {
        const ScriptValue& value = call.arg(0);
        ScriptObject* object = value.isObject() ? value.asObject() : nullptr;
        if (!object) return;
        transform.ll = toInt32(numberMember(engine, object, "ll", transform.ll));
        transform.lr = toInt32(numberMember(engine, object, "lr", transform.lr));
        transform.rl = toInt32(numberMember(engine, object, "rl", transform.rl));
        transform.rr = toInt32(numberMember(engine, object, "rr", transform.rr));
        break;
    }
    case kStop: stop(call, *player, *state); break;
    case kAttachSound: {
        if (call.argCount == 0) return;
        state->attached = convertToString(engine, call.arg(0));
        const CharacterDef* sound = attachedSound(*player, *state);
        if (sound) fillId3(engine, self, soundDefOf(*sound));
        else state->attached.clear();
        break;
    }
    case kStart: start(call, *player, *state, number); break;
    case kGetDuration: {
        const CharacterDef* sound = attachedSound(*player, *state);
        if (sound) call.result = ScriptValue::number(milliseconds(sound->sound.sampleCount, sound->sound.format));
        break;
    }
    case kGetPosition: {
        const CharacterDef* sound = attachedSound(*player, *state);
        const int64_t position = player->soundMixer.completionPosition(number);
        if (sound) call.result = ScriptValue::number(position < 0 ? 0 : milliseconds(position, sound->sound.format));
        break;
    }
    case kLoadSound:
        // Later: loading an MP3 from a URL comes with the URL loading of the network
        // work; until then nothing loads.
        call.result = ScriptValue::boolean(false);
        break;
    case kGetBytesLoaded:
    case kGetBytesTotal:
        // Nothing is loaded from a URL yet: an attached sound is all there.
        break;
    default:
        // setDuration and setPosition do nothing.
        break;
    }
}

void dispatchSoundCompletions(Player& player) {
    std::vector<int32_t> completed = player.soundMixer.takeCompletions();
    if (completed.empty() || !player.actionsEnabled) return;
    ScriptEngine& engine = player.scripts().engine;
    if (!engine.caller) return;
    for (int32_t number : completed) {
        SoundObjectState* state = player.soundObjects.find(number);
        if (!state || !state->self) continue;
        ObjectPin self = ObjectPin::retain(state->self);
        AtomRef name = nameAtom(engine, "onSoundComplete");
        if (!name) return;
        ScriptValue handler = getMember(engine, self.get(), name.get(), false);
        if (!handler.isObject() || !handler.asObject()->isCallable()) continue;
        engine.caller->callFunction(engine, self.get(), handler, nullptr, 0);
    }
    player.runActions();
}

}  // namespace vexa
