/*
 * Implements the script Sound class natives. Each object owns a numbered SoundObjectState in
 * player.soundObjects: the constructor creates it, the finalizer erases it, and every method finds
 * it again through the number kept in nativeData. An object's sound is either an exported sound
 * character attached by name, looked up in the target clip's movie, or an MP3 file fetched by
 * loadSound, and an attached sound takes precedence. A load flows in through soundBytesArrived
 * (streaming playback as bytes come), reportSoundProgress and deliverLoadedSound, which keeps the
 * bytes, fills id3 and calls onID3 and onLoad. The mixer reports finished sounds by object number,
 * and dispatchSoundCompletions turns these into onSoundComplete calls.
 */
#include <cmath>

#include "movie/display_object.h"
#include "movie/tag_dispatch.h"
#include "movie/timeline_thread.h"
#include "player/clip_natives.h"
#include "player/load_requests.h"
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
#include "sound/mp3_file.h"

namespace vexa {
namespace {

// Interns the name and adopts the reference. The result can be empty, and every caller checks it
// before use.
AtomRef nameAtom(ScriptEngine& engine, std::string_view name) { return AtomRef::adopt(internText(engine.atoms, name)); }

// The method numbers soundClass dispatches on. kSetDuration and kSetPosition have no case there
// and fall to default.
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

// Channels still playing a loaded file's bytes end before the bytes go.
void dropLoadedFile(Player& player, SoundObjectState& state) {
    if (state.loaded.data) player.soundMixer.stopSound(state.loaded);
    // Resetting loaded leaves its data null, which currentSound and the stream restart read as no
    // file loaded.
    state.loaded = SoundDef{};
    state.loadedBytes.clear();
    // clear alone keeps the capacity; shrink_to_fit asks for the whole buffer of a possibly large
    // file to be released.
    state.loadedBytes.shrink_to_fit();
}

// The same for a file that plays while it loads.
void dropStream(Player& player, SoundObjectState& state) {
    if (state.stream && state.stream->channel) player.soundMixer.stopStream(state.stream->channel);
    state.stream.reset();
}

// Clears both the loaded file and the stream; the attached export name is left as it is.
void dropLoaded(Player& player, SoundObjectState& state) {
    dropLoadedFile(player, state);
    dropStream(player, state);
}

// The finalizer receives the object's nativeData as number. The state's sounds are stopped, then
// the state is erased, so later lookups of this number find nothing and late load or completion
// callbacks for it are ignored.
void finalizeSound(ScriptEngine& engine, ScriptObject*, uint32_t number) {
    if (!engine.player) return;
    SoundObjectState* state = engine.player->soundObjects.find(static_cast<int32_t>(number));
    if (state) dropLoaded(*engine.player, *state);
    engine.player->soundObjects.states.erase(static_cast<int32_t>(number));
}

// The target clip, or null for the movie (also when the clip is gone).
DisplayObject* targetClip(const SoundObjectState& state) { return state.target ? state.target->clip : nullptr; }

// Pan and volume live on the target clip's transform, or on the player's when there is no target,
// so Sound objects with the same target share one transform.
SoundTransform& transformOf(Player& player, const SoundObjectState& state) {
    DisplayObject* clip = targetClip(state);
    return clip ? clip->soundTransform : player.soundTransform;
}

// The movie whose exports the object looks in: the target's, else the root movie.
MovieStream& movieOf(Player& player, const SoundObjectState& state) {
    DisplayObject* clip = targetClip(state);
    // The clip's own thread is preferred over its clipHolder; a holder without a stream falls back
    // to the root movie.
    TimelineThread* holder = clip ? (clip->thread ? clip->thread : clip->clipHolder) : nullptr;
    return holder && holder->stream ? *holder->stream : player.rootMovie();
}

const CharacterDef* attachedSound(Player& player, const SoundObjectState& state) {
    if (state.attached.empty()) return nullptr;
    const CharacterDef* sound = findExported(movieOf(player, state), state.attached);
    // An export that names a non-sound character counts as no attached sound.
    return sound && sound->kind == kindSound ? sound : nullptr;
}

// The sound the object plays: its attached sound, else the file it loaded.
bool currentSound(Player& player, const SoundObjectState& state, SoundDef& sound) {
    if (const CharacterDef* attached = attachedSound(player, state)) {
        sound = soundDefOf(*attached);
        return true;
    }
    sound = state.loaded;
    return sound.data != nullptr;
}

// 44.1 kHz samples (or samples at a rate shift) as whole milliseconds, rounded.
double milliseconds(int64_t samples, uint8_t format) {
    // The shift scales counts to 44.1 kHz before dividing, and adding 0.5 before floor rounds to
    // nearest. With shift 0, 44100 samples give 44100 / 44.1 = 1000 ms; with shift 1, 22050
    // samples shift to 44100 and also give 1000.
    return std::floor(double(samples << soundRateShift(format)) / 44.1 + 0.5);
}

void setNumber(ScriptEngine& engine, ScriptObject* object, std::string_view name, double value) {
    AtomRef atom = nameAtom(engine, name);
    // If the name cannot be interned, the member is silently not set.
    if (atom) setMember(engine, object, atom.get(), ScriptValue::number(value));
}

double numberMember(ScriptEngine& engine, ScriptObject* object, std::string_view name, double fallback) {
    AtomRef atom = nameAtom(engine, name);
    ScriptValue value;
    // A failed intern, a missing member or an undefined one all keep the fallback, which
    // setTransform uses to leave a channel level unchanged.
    if (!atom || !findMember(engine, object, atom.get(), false, value) || value.isUndefined()) return fallback;
    return toNumber(engine, value);
}

// id3: the tags of MP3 data, comments also numbered in id3.COMM. False when the data
// has no tags.
bool fillId3(ScriptEngine& engine, ScriptObject* self, const uint8_t* data, int32_t length) {
    // Null data sets no id3 member at all.
    if (!data) return false;
    const std::vector<Id3Field> fields = readId3(data, length);
    ScriptObject* id3 = newPlainObject(engine);
    if (!id3) return false;
    // id3Value holds the new object from here on, while its members are filled.
    ScriptValue id3Value = ScriptValue::retainObject(id3);
    ScriptObject* comments = nullptr;
    ScriptValue commentsValue;
    int32_t commentCount = 0;
    for (const Id3Field& field : fields) {
        AtomRef key = nameAtom(engine, field.key);
        if (!key) return false;
        ScriptValue text = makeString(engine, field.text);
        // Each key except COMM is set directly on id3, so a repeated key keeps its last text.
        if (field.key != "COMM") {
            setMember(engine, id3, key.get(), text);
            continue;
        }
        // The comments object is made at the first COMM field and stored as id3.COMM; each comment
        // then goes under the next index, 0, 1, 2 and so on.
        if (!comments) {
            comments = newPlainObject(engine);
            if (!comments) return false;
            commentsValue = ScriptValue::retainObject(comments);
            setMember(engine, id3, key.get(), commentsValue);
        }
        AtomRef index = nameAtom(engine, std::to_string(commentCount++));
        if (index) setMember(engine, comments, index.get(), text);
    }
    AtomRef name = nameAtom(engine, "id3");
    if (name) setMember(engine, self, name.get(), id3Value);
    // An empty tag list still sets an empty id3 object but returns false, so no onID3 follows.
    return !fields.empty();
}

void construct(NativeCall& call, Player& player) {
    ScriptObject* self = thisObject(call);
    // Only a call under new with a this object does anything.
    if (!call.constructing || !self) return;
    SoundObjectState state;
    state.self = self;
    if (call.argCount > 0) {
        // A first argument that resolves to no clip leaves target empty, so the object works on
        // the movie.
        DisplayObject* clip = clipArgument(call, 0);
        if (clip) state.target = ObjectPin::retain(player.scripts().clipObject(clip));
    }
    // Numbers come from a counter that only increases, so a finalized number is not handed out
    // again.
    const int32_t number = player.soundObjects.nextNumber++;
    player.soundObjects.states[number] = std::move(state);
    self->classKind = kClassSound;
    self->nativeData = static_cast<uint32_t>(number);
    // The finalizer releases the state when the script object dies, which is why self holds no
    // reference.
    self->finalizer = finalizeSound;
}

// lr and rl are reset to 0. Pan 30 gives ll 70 and rr 100; pan -40 gives ll 100 and rr 60; pan 0
// leaves both at 100.
void setPan(SoundTransform& t, int32_t pan) {
    t.ll = 100, t.lr = 0, t.rl = 0, t.rr = 100;
    if (pan >= 1) t.ll = 100 - pan;
    if (pan < 0) t.rr = 100 + pan;
}

int32_t panOf(const SoundTransform& t) {
    // Reverses setPan, ignoring lr and rl: ll 100 with rr 60 gives |60| - 100 = -40; ll 70 gives
    // 100 - 70 = 30.
    if (t.ll == 100) return t.rr == 100 ? 0 : std::abs(t.rr) - 100;
    return 100 - std::abs(t.ll);
}

// Without a target the root clip owns the object's sounds, so the movie's transform
// applies.
DisplayObject* soundOwner(Player& player, const SoundObjectState& state) {
    DisplayObject* owner = targetClip(state);
    return owner ? owner : player.rootMovie().clip;
}

// A sound loaded as a stream starts its stream again at the frame of the offset (in
// seconds): from the file, or while it still arrives from the bytes so far, passing over
// the frames before the offset as they come. Before its first frame has come it starts
// with that frame, as it would anyway.
void restartStream(Player& player, SoundObjectState& state, int32_t number, double offset) {
    // The new stream is built and fed before the old one is dropped, so when the bytes give no
    // usable header the current stream keeps playing.
    auto next = std::make_unique<LoadedSoundStream>(player);
    if (state.loaded.data) {
        const auto* bytes = reinterpret_cast<const char*>(state.loadedBytes.data());
        // Loaded data means the whole file arrived; otherwise the restart uses the bytes the old
        // stream holds, complete only if that stream says so.
        next->arrived(std::string_view(bytes, state.loadedBytes.size()), true);
    } else if (state.stream) {
        next->arrived(state.stream->bytes(), state.stream->complete());
    } else {
        return;
    }
    SoundDef header;
    if (!next->header(header) || header.sampleCount == 0) return;
    dropStream(player, state);
    state.stream = std::move(next);
    LoadedSoundStream& stream = *state.stream;
    // The rate in samples per second, e.g. 22050 for a shift of 1.
    const double rate = 44100 >> soundRateShift(header.format);
    // Dividing by header.sampleCount turns the offset into a frame count, capped at the int32
    // maximum. Offset 2 at 22050 with a sampleCount of 1152 gives 2 × 22050 / 1152 = 38.28, so 38
    // frames are skipped; no positive offset skips none.
    stream.skipFrames(offset > 0 ? static_cast<int64_t>(std::min(offset * rate / header.sampleCount, 2147483647.0)) : 0);
    // The channel starts at position 0 of the rebuilt stream, owned by soundOwner and reporting
    // under the object's number.
    stream.channel = player.soundMixer.startStream(header, stream, 0, soundOwner(player, state), state.self, number);
}

void startSound(Player& player, SoundObjectState& state, int32_t number, double offset, double loops) {
    // A streaming load without an attached sound restarts its stream instead, and the loop count
    // is not used on that path.
    if (state.streaming && !attachedSound(player, state)) return restartStream(player, state, number, offset);
    SoundDef sound;
    if (!currentSound(player, state, sound)) return;
    SoundInfo info;
    if (offset > 0) {
        info.flags |= kSoundInfoHasInPoint;
        // The in point is in 44.1 kHz samples: offset 1.5 gives 66150, capped at the int32
        // maximum. Zero or negative offsets set no in point.
        info.inPoint = static_cast<uint32_t>(std::min(offset * 44100, 2147483647.0));
    }
    if (loops > 0) {
        info.flags |= kSoundInfoHasLoops;
        // Loop counts above 65535 are clamped; zero or negative counts set no loop flag.
        info.loopCount = static_cast<uint16_t>(std::min(loops, 65535.0));
    }
    DisplayObject* owner = soundOwner(player, state);
    // A loaded file's bytes are the object's own: the object is its source.
    const CharacterDef* attached = attachedSound(player, state);
    // An attached sound's source is the movie owning its character; a loaded file's is the object
    // itself.
    const void* source = attached ? static_cast<const void*>(attached->owner) : state.self;
    player.soundMixer.start(sound, info, owner, source, number);
}

void stop(NativeCall& call, Player& player, const SoundObjectState& state) {
    DisplayObject* clip = targetClip(state);
    // With no target, or a target clip that is gone, every sound in the mixer stops, not only this
    // object's.
    if (!clip) {
        player.soundMixer.stopAll();
        return;
    }
    // With no argument, every sound owned by the target clip stops.
    if (call.argCount == 0) {
        player.soundMixer.stopOwner(clip);
        return;
    }
    const CharacterDef* sound = findExported(movieOf(player, state), convertToString(call.engine, call.arg(0)));
    // A name that exports nothing, or exports a non-sound, stops nothing.
    if (sound && sound->kind == kindSound) player.soundMixer.stopOwnerSound(clip, soundDefOf(*sound));
}

}  // namespace

SoundDef soundDefOf(const CharacterDef& sound) {
    SoundDef def;
    def.format = sound.sound.format;
    def.sampleCount = sound.sound.sampleCount;
    def.seekSamples = sound.sound.seekSamples;
    def.data = sound.bytes();
    // The length is 0 whenever there is no data, so it never describes a null pointer.
    def.length = def.data ? sound.data.length : 0;
    return def;
}

void soundClass(NativeCall& call) {
    Player* player = call.engine.player;
    if (!player) return;
    // The constructor is handled before the class check because self is not yet marked
    // kClassSound.
    if (call.method == kConstructor) return construct(call, *player);
    ScriptObject* self = thisObject(call);
    // Objects of another class, or whose state is gone, return with the result left as it was.
    if (!self || self->classKind != kClassSound) return;
    const int32_t number = static_cast<int32_t>(self->nativeData);
    SoundObjectState* state = player->soundObjects.find(number);
    if (!state) return;
    ScriptEngine& engine = call.engine;
    // Looked up once for every method, though only the pan, volume and transform cases use it.
    SoundTransform& transform = transformOf(*player, *state);
    switch (call.method) {
    case kGetPan: call.result = ScriptValue::number(panOf(transform)); break;
    case kGetVolume: call.result = ScriptValue::number(transform.volume); break;
    case kSetPan:
        // With no argument the pan stays unchanged; setVolume does the same.
        if (call.argCount > 0) setPan(transform, integerArgument(call, 0));
        break;
    case kSetVolume:
        if (call.argCount > 0) transform.volume = integerArgument(call, 0);
        break;
    case kGetTransform: {
        ScriptObject* object = newPlainObject(engine);
        if (!object) return;
        // The result takes the object before its four channel levels are set on it.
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
        // A non-object argument changes nothing and leaves the result unset.
        if (!object) return;
        // A channel the object does not give keeps its current level.
        transform.ll = toInt32(numberMember(engine, object, "ll", transform.ll));
        transform.lr = toInt32(numberMember(engine, object, "lr", transform.lr));
        transform.rl = toInt32(numberMember(engine, object, "rl", transform.rl));
        transform.rr = toInt32(numberMember(engine, object, "rr", transform.rr));
        break;
    }
    case kStop: stop(call, *player, *state); break;
    case kAttachSound: {
        if (call.argCount == 0) return;
        // The new name replaces the old one. An unknown export clears it, so a failed attachSound
        // also detaches the previous sound.
        state->attached = convertToString(engine, call.arg(0));
        const CharacterDef* sound = attachedSound(*player, *state);
        if (!sound) {
            state->attached.clear();
            break;
        }
        const SoundDef def = soundDefOf(*sound);
        // Only MP3-compressed attached sounds fill id3, from the character's bytes; no onID3 is
        // called here.
        if (soundCompression(def.format) == kCompressionMp3) fillId3(engine, self, def.data, def.length);
        break;
    }
    case kStart: startSound(*player, *state, number, numberArgument(call, 0), numberArgument(call, 1)); break;
    case kGetDuration: {
        SoundDef sound;
        if (currentSound(*player, *state, sound)) {
            // With no current sound the result stays unset.
            call.result = ScriptValue::number(milliseconds(sound.sampleCount, sound.format));
        }
        break;
    }
    case kGetPosition: {
        // A streaming load: the samples its stream has played, from where it started.
        const int64_t played = state->stream && state->stream->channel
                                   ? player->soundMixer.streamPlayedSamples(state->stream->channel)
                                   : -1;
        // Skipped samples plus played ones, divided by 44.1 and rounded: 44100 skipped and 22050
        // played give 66150 / 44.1 = 1500 ms.
        if (played >= 0) {
            call.result = ScriptValue::number(std::floor(double(state->stream->skippedSamples + played) / 44.1 + 0.5));
            break;
        }
        SoundDef sound;
        // Other sounds report the mixer's completion position for the object's number; a negative
        // value gives 0.
        const int64_t position = player->soundMixer.completionPosition(number);
        if (currentSound(*player, *state, sound)) {
            call.result = ScriptValue::number(position < 0 ? 0 : milliseconds(position, sound.format));
        }
        break;
    }
    case kLoadSound: {
        if (call.argCount == 0) return;
        // The file read so far goes: the new one replaces it once it has arrived.
        const std::string url = convertToString(engine, call.arg(0));
        state->attached.clear();
        dropLoaded(*player, *state);
        // A true second argument makes the load stream; progress restarts at 0 loaded with an
        // unknown (-1) total.
        state->streaming = call.argCount > 1 && toBoolean(engine, call.arg(1));
        state->bytesLoaded = 0;
        state->bytesTotal = -1;
        // The result says whether loadSound accepted the request.
        call.result = ScriptValue::boolean(player->scripts().loads().loadSound(self, url));
        break;
    }
    case kGetBytesLoaded:
        // Before any load reports, bytesLoaded is -1 and no result is set; the same holds for
        // bytesTotal.
        if (state->bytesLoaded >= 0) call.result = ScriptValue::number(static_cast<double>(state->bytesLoaded));
        break;
    case kGetBytesTotal:
        if (state->bytesTotal >= 0) call.result = ScriptValue::number(static_cast<double>(state->bytesTotal));
        break;
    default:
        // setDuration and setPosition do nothing.
        break;
    }
}

void reportSoundProgress(Player& player, ScriptObject* object, int64_t bytesLoaded, int64_t bytesTotal) {
    // Progress for an object of another class, or one whose state is gone, is dropped.
    if (!object || object->classKind != kClassSound) return;
    SoundObjectState* state = player.soundObjects.find(static_cast<int32_t>(object->nativeData));
    if (!state) return;
    state->bytesLoaded = bytesLoaded;
    state->bytesTotal = bytesTotal;
}

namespace {

// A streaming load's bytes so far reach its stream, which starts playing with its first
// whole frame. complete: no more bytes come.
void feedStream(Player& player, SoundObjectState& state, int32_t number, std::string_view bytes, bool complete) {
    // A non-streaming load ignores partial bytes and waits for deliverLoadedSound.
    if (!state.streaming) return;
    if (!state.stream) state.stream = std::make_unique<LoadedSoundStream>(player);
    LoadedSoundStream& stream = *state.stream;
    // bytes is the whole file so far, not only the part that just came.
    stream.arrived(bytes, complete);
    SoundDef header;
    // A channel starts once, at the first call where a header can be read; later calls only feed
    // the stream.
    if (stream.channel || !stream.header(header)) return;
    stream.channel = player.soundMixer.startStream(header, stream, 0, soundOwner(player, state), state.self, number);
}

// The whole file of a streaming load is there (or the load failed): the stream plays to
// the end of what came; a stream that never found a frame goes.
void streamArrived(Player& player, SoundObjectState& state, int32_t number, std::string_view bytes, bool loaded) {
    feedStream(player, state, number, bytes, true);
    // A failed load whose stream never started playing is dropped; one already playing goes on
    // with what it has.
    if (!loaded && state.stream && !state.stream->channel) dropStream(player, state);
}

}  // namespace

void soundBytesArrived(Player& player, ScriptObject* object, std::string_view bytes) {
    if (!object || object->classKind != kClassSound) return;
    const int32_t number = static_cast<int32_t>(object->nativeData);
    SoundObjectState* state = player.soundObjects.find(number);
    // Partial bytes are passed on only for a live state; feedStream then ignores them unless the
    // load streams.
    if (state) feedStream(player, *state, number, bytes, false);
}

void deliverLoadedSound(Player& player, ScriptObject* object, std::string_view bytes, bool arrived) {
    if (!object || object->classKind != kClassSound) return;
    const int32_t number = static_cast<int32_t>(object->nativeData);
    SoundObjectState* state = player.soundObjects.find(number);
    if (!state) return;
    ScriptEngine& engine = player.scripts().engine;
    // The pin keeps the object alive through the handlers, which run script.
    ObjectPin self = ObjectPin::retain(object);
    // Any earlier file is dropped first, so a failed load leaves no loaded file behind.
    dropLoadedFile(player, *state);
    // Files too long for a sound's byte count fail like unreadable ones.
    bool loaded = arrived && bytes.size() <= static_cast<size_t>(INT32_MAX);
    bool tagged = false;
    if (loaded) {
        state->loadedBytes.assign(bytes.begin(), bytes.end());
        const int32_t length = static_cast<int32_t>(state->loadedBytes.size());
        // describeMp3File describes the kept bytes into state->loaded; bytes it cannot read are
        // dropped and the load counts as failed.
        loaded = describeMp3File(state->loadedBytes.data(), length, state->loaded);
        if (loaded) tagged = fillId3(engine, object, state->loadedBytes.data(), length);
        else dropLoadedFile(player, *state);
    }
    // The stream receives the delivered bytes, not loadedBytes, so it still gets them when the
    // file was rejected.
    if (state->streaming) streamArrived(player, *state, number, bytes, loaded);
    // With actions disabled or no caller, the state is updated but no handler runs.
    if (!player.actionsEnabled || !engine.caller) return;
    auto callHandler = [&](std::string_view name, const ScriptValue* argument) {
        AtomRef atom = nameAtom(engine, name);
        if (!atom) return;
        ScriptValue handler = getMember(engine, self.get(), atom.get(), false);
        // A missing or non-callable handler is skipped. onLoad receives one boolean argument,
        // onID3 none.
        if (handler.isObject() && handler.asObject()->isCallable()) {
            engine.caller->callFunction(engine, self.get(), handler, argument, argument ? 1 : 0);
        }
    };
    // onID3 runs only when tags were read, and before onLoad.
    if (tagged) callHandler("onID3", nullptr);
    // The handlers may have dropped the object's state: nothing below touches it.
    const ScriptValue success = ScriptValue::boolean(loaded);
    callHandler("onLoad", &success);
}

void dispatchSoundCompletions(Player& player) {
    // takeCompletions is called before the checks, so completions that come while actions are
    // disabled are not kept for later.
    std::vector<int32_t> completed = player.soundMixer.takeCompletions();
    if (completed.empty() || !player.actionsEnabled) return;
    ScriptEngine& engine = player.scripts().engine;
    if (!engine.caller) return;
    for (int32_t number : completed) {
        SoundObjectState* state = player.soundObjects.find(number);
        // A number whose state was finalized, or that has no object, is skipped.
        if (!state || !state->self) continue;
        ObjectPin self = ObjectPin::retain(state->self);
        AtomRef name = nameAtom(engine, "onSoundComplete");
        if (!name) return;
        ScriptValue handler = getMember(engine, self.get(), name.get(), false);
        if (!handler.isObject() || !handler.asObject()->isCallable()) continue;
        engine.caller->callFunction(engine, self.get(), handler, nullptr, 0);
    }
    // Queued actions run once, after every handler has been called.
    player.runActions();
}

}  // namespace vexa
