// What movie clip loaders hear of the movies they asked for: onLoadStart when the target
// takes the new movie, onLoadProgress for every block, then onLoadComplete or onLoadError
// ("URLNotFound" when no byte came, else "LoadNeverCompleted"), each with the target clip
// first. The events wait in order until the loads are settled, and while their target is
// a level whose root clip its first frame is still to make; onLoadInit follows once the
// loaded movie has run its first frame's actions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/values/script_value.h"

namespace vexa {

class Player;
class MovieStream;
struct TimelineThread;
struct UrlStream;

class LoaderEvents {
public:
    explicit LoaderEvents(Player& player) : player_(player) {}

    // A movie load took its target (any load: an older loader's wait for onLoadInit there
    // ends); the stream's loader hears onLoadStart.
    void started(const UrlStream& stream);
    // A block of the movie arrived.
    void progress(const UrlStream& stream, const MovieStream& movie);
    // The stream ended; movie is what it fed, when still there. A complete movie tells
    // onLoadComplete and waits for its first frame; anything else is an error.
    void ended(const UrlStream& stream, MovieStream* movie);
    // Sends what waits, oldest first, up to an event whose target is still to come.
    void deliver();
    // After a frame: what waited for level roots, then onLoadInit for loaders whose movies
    // have run their first frame.
    void afterFrame();

private:
    struct Target {
        int32_t level = -1;     // a level, or -1 for the clip at clipPath
        std::string clipPath;
    };
    struct Event {
        ScriptValue loader;
        Target target;
        std::string_view name;
        ScriptValue first;   // the error name, or the bytes loaded
        ScriptValue second;  // the bytes total
        uint32_t extra = 0;  // arguments after the target
    };
    struct WaitingInit {
        ScriptValue loader;
        Target target;
        const MovieStream* movie = nullptr;
        const TimelineThread* timeline = nullptr;  // the clip's timeline while it shows the movie
    };

    // The event's level root is still to come: its movie is fine and either has its first
    // frame (the root comes with the next frame) or is still arriving.
    bool targetPending(const Event& event);
    void sendInits();
    // An event of the target is among the events.
    static bool waitsBehind(const std::vector<Event>& events, const Target& target);
    void queue(const UrlStream& stream, std::string_view name, ScriptValue first = ScriptValue(),
               ScriptValue second = ScriptValue(), uint32_t extra = 0);
    ScriptValue targetValue(const Target& target);
    // The movie still plays in its target.
    bool stillShown(const WaitingInit& wait);

    Player& player_;
    std::vector<Event> events_;
    std::vector<WaitingInit> inits_;
    struct Arriving {
        const UrlStream* stream;  // only compared: the stream may be gone
        int32_t level;
    };
    std::vector<Arriving> arriving_;  // loader streams feeding levels
};

}  // namespace vexa
