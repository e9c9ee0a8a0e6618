// The player's script side, made with the Player: the script engine and the
// interpreter, the clip bridge installed into the engine, the interpreter's view of each
// movie, the script objects of clips, the action queues of the display list served to
// the interpreter, and the host services (clocks, random seed, slow-script question,
// trace output) passed on to the Player's host operations.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>
#include <unordered_map>

#include "player/clip_drag.h"
#include "player/clip_names.h"
#include "player/intervals.h"
#include "player/load_requests.h"
#include "player/player_clips.h"
#include "player/player_targets.h"
#include "player/timeline_control.h"
#include "script/interpreter/interpreter.h"
#include "script/script_engine.h"

namespace vexa {

class Player;
class MovieStream;
struct DisplayObject;
struct TimelineThread;
struct WorkItem;

class PlayerScripts final : public ActionSource, public ScriptHost, public TraceSink {
public:
    explicit PlayerScripts(Player& player);
    ~PlayerScripts() override;
    PlayerScripts(const PlayerScripts&) = delete;
    PlayerScripts& operator=(const PlayerScripts&) = delete;

    // Drains the queues under the player's limits. Nothing happens while a script runs.
    void runActions();
    // Runs one block of the movie on the target now, to its end, under the same limits;
    // nothing happens while a script runs.
    void runNow(const uint8_t* code, uint32_t length, ActionMovie* movie, ScriptObject* target);
    bool running() const { return interpreter.running(); }

    // The interpreter's record of a movie (version from its header), made on first use
    // and kept until the movie goes. Borrowed; null when the movie has no header yet.
    ActionMovie* actionMovie(MovieStream& stream);
    // The movie goes or starts over: its record and its main timeline's object go.
    void forgetMovie(MovieStream& stream);

    // The script object of a clip (a sprite instance or a level root, or a button, text
    // field or video instance of the kinds that have one), made on demand and held by
    // its timeline. Borrowed; null for instances without a timeline.
    ScriptObject* clipObject(DisplayObject* clip);
    // The timeline goes: its object forgets the clip and lives on only while referenced.
    void forgetClipObject(TimelineThread& thread);
    // $version on the level's root object, when the level has one; a level root's object
    // also gets it when it is made.
    void setPlayerVersion(MovieStream& level);

    // ActionSource over the display list's work queues.
    bool hasWork() const override;
    bool take(ActionItem& out) override;
    void abandon() override;
    void unlock() override;

    // ScriptHost: the Player's clocks, seed and answer.
    uint32_t milliseconds() override;
    uint32_t randomSeed() override;
    double currentTime() override;
    uint32_t watchdogMilliseconds() override;
    bool askAbortScript() override;
    // TraceSink: the Player's trace output operation.
    void trace(std::string_view text) override;

    Player& player() { return player_; }
    // The load requests of scripts, fed between frames.
    LoadRequests& loads() { return loads_; }
    // The names clips answer to, interned with the engine.
    const ClipNames& clipNames() const { return clipNames_; }

    // Made before the engine, which may still ask it while it ends its objects.
    PlayerClips clips;
    ScriptEngine engine;
    ActionInterpreter interpreter;
    // The setInterval timers; they hold script values, so they go before the engine.
    Intervals intervals;

private:
    void applyLimits();
    // A code item as the interpreter runs it; false when it has nothing to run.
    bool codeItem(const WorkItem& item, ActionItem& out);
    // The blocks of the clip's clip-action records for the event, then its handler
    // method (movies of version 6 and later), appended to expanded_.
    void expandEvent(const WorkItem& item);

    struct MovieRecord {
        ActionMovie* movie = nullptr;
        const uint8_t* buffer = nullptr;  // decoded blocks are keyed by address within it
    };

    Player& player_;
    ClipNames clipNames_;
    PlayerTargets targets_;
    TimelineControl timeline_;
    LoadRequests loads_;
    ClipDrag drag_;
    std::unordered_map<const MovieStream*, MovieRecord> movies_;
    // The items an event item stands for, run before the rest of the main queue.
    std::deque<ActionItem> expanded_;
};

// The movie whose buffer holds the clip's clip-action records: the one whose timeline
// placed the clip, or the clip's own; null when neither does.
MovieStream* recordsMovie(const DisplayObject& clip, const TimelineThread& thread);

// The interpreter's answer to "does this clip react to the event": a clip-action record
// with the bit, or (movies of version 6 and later) a handler method of the event's name.
bool clipReactsTo(const DisplayObject& clip, uint32_t eventBit);

}  // namespace vexa
