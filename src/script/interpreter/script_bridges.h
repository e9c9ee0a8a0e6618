// The narrow interfaces through which opcodes reach subsystems outside the script
// engine: timelines, clip properties and target paths, dragging, load requests, sound,
// rendering quality, and the host (clock, slow-script question, trace output). Each
// pointer may be null; the opcode then behaves as it does when its target is absent.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/steady_clock.h"
#include "script/script_hooks.h"
#include "script/values/script_value.h"

namespace vexa {

struct ScriptEngine;
struct ScriptObject;
struct ActionMovie;

// A block of action bytecode and the movie it belongs to.
struct ActionBlock {
    const uint8_t* bytes = nullptr;
    uint32_t length = 0;
    ActionMovie* movie = nullptr;  // borrowed
};

// Timeline control of a clip (the context's target).
class TimelineBridge {
public:
    virtual ~TimelineBridge() = default;
    virtual void nextFrame(ScriptEngine& engine, ScriptObject* clip) {}
    virtual void prevFrame(ScriptEngine& engine, ScriptObject* clip) {}
    virtual void play(ScriptEngine& engine, ScriptObject* clip) {}
    virtual void stop(ScriptEngine& engine, ScriptObject* clip) {}
    // 0-based frame index.
    virtual void gotoFrame(ScriptEngine& engine, ScriptObject* clip, uint32_t frame) {}
    virtual void gotoLabel(ScriptEngine& engine, ScriptObject* clip, std::string_view label) {}
    // A frame given as script text (number from 1, label, or target path and colon);
    // bias is added to a frame number; play after going there when asked.
    virtual void gotoFrameExpression(ScriptEngine& engine, ScriptObject* clip, std::string_view frame, uint32_t bias,
                                     bool play) {}
    // Whether a frame (0-based, or as script text) has arrived.
    virtual bool isFrameLoaded(ScriptEngine& engine, ScriptObject* clip, uint32_t frame) { return true; }
    virtual bool isFrameLoaded(ScriptEngine& engine, ScriptObject* clip, const ScriptValue& frame) { return true; }
    // The action blocks of a frame given as script text, for opCall; the clip to run
    // them on is returned in runOn (the target, or the clip named before a colon).
    virtual bool frameActions(ScriptEngine& engine, ScriptObject* clip, std::string_view frame,
                              std::vector<ActionBlock>& out, ScriptObject*& runOn) {
        return false;
    }
    virtual void cloneSprite(ScriptEngine& engine, ScriptObject* source, std::string_view name, int32_t depth) {}
    virtual void removeSprite(ScriptEngine& engine, ScriptObject* clip) {}
};

// Clip properties and target paths.
class TargetBridge {
public:
    virtual ~TargetBridge() = default;
    // The object a target path names from start (flags as the path rules define), or null.
    virtual ScriptObject* resolveTarget(ScriptEngine& engine, ScriptObject* start, std::string_view path,
                                        uint32_t flags) {
        return nullptr;
    }
    // The clip's target path with "/" or "." as separator.
    virtual std::string targetPath(ScriptEngine& engine, ScriptObject* clip, char separator) { return std::string(); }
    // The number of a clip property name such as "_x" under the running code's name
    // rule, or -1.
    virtual int findPropertyIndex(ScriptEngine& engine, NameAtom* name) { return -1; }
    virtual ScriptValue getProperty(ScriptEngine& engine, ScriptObject* clip, int index) { return ScriptValue(); }
    virtual void setProperty(ScriptEngine& engine, ScriptObject* clip, int index, const ScriptValue& value) {}
    // A clip's child instance names for enumeration (in push order).
    virtual void childNames(ScriptEngine& engine, ScriptObject* clip, std::vector<ScriptValue>& out) {}
    // The level root of a clip and its parent, for preloaded registers; null when none.
    virtual ScriptObject* rootOf(ScriptEngine& engine, ScriptObject* clip) { return nullptr; }
    virtual ScriptObject* parentOf(ScriptEngine& engine, ScriptObject* clip) { return nullptr; }
    // A clip of the hidden library level, whose target never redirects unqualified names.
    virtual bool isLibraryClip(ScriptEngine& engine, ScriptObject* clip) { return false; }
};

class InputBridge {
public:
    virtual ~InputBridge() = default;
    // The constraint rectangle counts only when constrained.
    virtual void startDrag(ScriptEngine& engine, ScriptObject* clip, bool lockCenter, bool constrained, double left,
                           double top, double right, double bottom) {}
    virtual void endDrag(ScriptEngine& engine) {}
};

class LoadBridge {
public:
    virtual ~LoadBridge() = default;
    // A load request from opGetURL (flags 0) or opGetURL2 (its flags byte); clip is the
    // context's target.
    virtual void getURL(ScriptEngine& engine, ScriptObject* clip, std::string_view url, std::string_view target,
                        uint8_t flags) {}
};

class SoundBridge {
public:
    virtual ~SoundBridge() = default;
    virtual void stopAllSounds(ScriptEngine& engine) {}
};

class StageBridge {
public:
    virtual ~StageBridge() = default;
    // Switches between high and low rendering quality.
    virtual void toggleQuality(ScriptEngine& engine) {}
};

// The random seed of a host that names none.
constexpr uint32_t kDefaultRandomSeed = 0x2F6B3A91;

// What the interpreter asks of the host. Time and chance come from here, so that a host
// with a virtual clock and a fixed seed runs every script the same way each time.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    // Milliseconds since the player started (the low 31 bits count): what getTimer
    // answers. The default clock stands still.
    virtual uint32_t milliseconds() { return 0; }
    // The seed of the random generator, asked for once, when it is first used.
    virtual uint32_t randomSeed() { return kDefaultRandomSeed; }
    // The wall clock: the time value of now (what a Date made without arguments holds).
    // The default starts at kDefaultStartTime and moves with milliseconds().
    virtual double currentTime() { return kDefaultStartTime + milliseconds(); }
    // A real clock for the script time-out: an endless loop must end even under a clock
    // that moves only between frames.
    virtual uint32_t watchdogMilliseconds() { return steadyMilliseconds(); }
    // The slow-script question; true answers "abort the script".
    virtual bool askAbortScript() { return true; }
};

// Receives every traced value as text.
class TraceSink {
public:
    virtual ~TraceSink() = default;
    virtual void trace(std::string_view text) = 0;
};

struct ScriptBridges {
    TimelineBridge* timeline = nullptr;
    TargetBridge* targets = nullptr;
    InputBridge* input = nullptr;
    LoadBridge* loading = nullptr;
    SoundBridge* sound = nullptr;
    StageBridge* stage = nullptr;
};

}  // namespace vexa
