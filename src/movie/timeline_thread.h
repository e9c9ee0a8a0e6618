// One timeline: the main timeline of a movie (a MovieStream is itself a
// TimelineThread) or the timeline of one sprite instance. It walks its tags a frame at
// a time, seeks to any frame (backwards by rebuilding from the start) and loops.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/tag_reader.h"
#include "movie/stream_sound.h"

namespace vexa {

class MovieStream;
class DisplayList;
struct DisplayObject;
struct ScriptObject;

// Status words.
constexpr int32_t kThreadPlays = 0;
constexpr int32_t kThreadScriptObjectOnly = 2;  // buttons, text fields, video: never play

// Results of dispatchTag, runToFrame and seekFrame besides the status word.
constexpr int32_t kTimelineDataMissing = 1;
constexpr int32_t kTimelineEndReached = 2;
constexpr int32_t kTimelineCorrupt = -1;
constexpr int32_t kTimelineNoRootInstance = -2;

struct TimelineThread {
    TimelineThread() = default;
    ~TimelineThread() = default;
    TimelineThread(const TimelineThread&) = delete;
    TimelineThread& operator=(const TimelineThread&) = delete;

    TagReader reader;                 // at the next tag of this timeline
    MovieStream* stream = nullptr;    // buffer and dictionary this timeline uses
    int32_t firstTagPos = 0;          // where frame 0's tags begin
    int32_t length = 0;               // a sprite's tag-list length
    int32_t frameCount = 0;
    int32_t currentFrame = -1;        // frames completed minus one
    bool atEnd = false;               // the end tag has been reached
    bool playing = false;
    bool loop = true;
    bool seeking = false;             // rebuilding a frame: no action blocks, no event sounds
    bool skipNextAdvance = false;     // created or sought during this tick's advance pass
    bool unloaded = false;            // removed (or parked) and no longer playing
    bool parked = false;              // waiting at a negative depth for its unload handlers
    bool loadFired = false;           // the load clip event has been raised
    int32_t status = kThreadPlays;
    std::string_view label;           // label of the current frame, in the movie buffer
    int32_t labelFrame = -1;          // the frame whose tags carried label
    DisplayList* displayList = nullptr;
    DisplayObject* clip = nullptr;    // whose children this timeline places
    StreamSound streamSound;          // set by stream heads, played by stream blocks
    ScriptObject* scriptObject = nullptr;  // the clip's script object, once scripts exist
    // The init object of a script attach, held by the script side until the clip is
    // constructed (movies of version 7 and later take its properties then).
    ScriptObject* initObject = nullptr;

    // The placement's clip-action records, kept raw for the interpreter.
    const uint8_t* clipActions = nullptr;
    int32_t clipActionsLength = 0;

    // The model's thread list, newest first.
    TimelineThread* nextThread = nullptr;
    TimelineThread* previousThread = nullptr;
    bool inThreadList = false;

    bool isMainTimeline() const;
    // Offset past which this timeline's tags may not reach.
    int32_t tagListEnd() const;
};

// dispatchTag until the frame n is complete or a result other than the status word.
int32_t runToFrame(TimelineThread& thread, int32_t n);
// Brings the timeline to frame n; backwards with rebuild by running it again from the
// start and merging with what is on the stage.
int32_t seekFrame(TimelineThread& thread, int32_t n, bool rebuild);
// One tick's step of one timeline.
void advance(TimelineThread& thread);
// fromMenu: the Play command, which first rewinds a non-looping timeline at its end.
void play(TimelineThread& thread, bool fromMenu = false);
void stop(TimelineThread& thread);
void gotoFrame(TimelineThread& thread, int32_t n);
// The frame (from fromFrame on) that carries the label, compared without regard to
// ASCII case; -1 when not among the tags that have arrived.
int32_t findLabel(TimelineThread& thread, std::string_view name, int32_t fromFrame = 0);

}  // namespace vexa
