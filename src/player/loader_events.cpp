/*
 * Turns a loader's stream notifications into onLoad events and sends them in order. started,
 * progress and ended add events to events_, each tagged with its target as a level number and clip
 * path; deliver sends those not held behind an earlier held event of the same target or behind a
 * level root still to be made. ended also keeps a WaitingInit for each whole movie, and afterFrame
 * first delivers, then sends onLoadInit to the waits whose movie has a current frame and whose
 * target has no event left. arriving_ records the loader streams feeding levels from start until
 * they end, so that their level's events keep waiting meanwhile.
 */
#include "player/loader_events.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "movie/movie_stream.h"
#include "player/broadcasts.h"
#include "player/load_requests.h"
#include "player/player.h"
#include "player/player_scripts.h"
#include "player/target_paths.h"
#include "player/url_stream.h"
#include "script/interpreter/core_objects.h"
#include "script/values/string_values.h"

namespace vexa {

namespace {

// Byte counts as the events report them: 0 while unknown.
ScriptValue countValue(int32_t count) { return ScriptValue::number(count > 0 ? count : 0); }

}  // namespace

void LoaderEvents::started(const UrlStream& stream) {
    // The target shows a newer movie now: an older one's onLoadInit would be heard late.
    std::erase_if(inits_, [&](const WaitingInit& wait) {
        // A load into level 0 drops every waiting onLoadInit; any other load drops those of its
        // own level, or, for a clip target (level -1), those with the same clip path. Example: a
        // load into the clip "_root.a" drops a wait on "_root.a" but keeps one on level 2.
        return stream.level == 0 ||
               (wait.target.level == stream.level && (stream.level >= 0 || wait.target.clipPath == stream.clipPath));
    });
    if (!stream.loader.isObject()) return;
    // Only level loads are recorded; the pointer serves to find this entry again in ended.
    if (stream.level >= 0) arriving_.push_back({&stream, stream.level});
    queue(stream, "onLoadStart");
}

void LoaderEvents::progress(const UrlStream& stream, const MovieStream& movie) {
    if (!stream.loader.isObject()) return;
    // Progress reports two numbers after the target: bytes received and bytes total, each 0 while
    // not positive.
    queue(stream, "onLoadProgress", countValue(movie.received), countValue(movie.totalLength), 2);
}

void LoaderEvents::ended(const UrlStream& stream, MovieStream* movie) {
    if (!stream.loader.isObject()) return;
    std::erase_if(arriving_, [&](const Arriving& arriving) { return arriving.stream == &stream; });
    // Whole only when the stream arrived, the movie is still there, it is complete and its status
    // is kMovieOk.
    const bool whole = stream.arrived && movie && movie->complete() && movie->status == kMovieOk;
    if (!whole) {
        ScriptEngine& engine = player_.scripts().engine;
        // The error name depends on whether any byte came at all.
        const std::string_view error = stream.bytesLoaded > 0 ? "LoadNeverCompleted" : "URLNotFound";
        queue(stream, "onLoadError", makeString(engine, error), ScriptValue(), 1);
        return;
    }
    queue(stream, "onLoadComplete");
    // At most kMaxPendingLoads inits wait: the oldest is dropped to make room.
    if (inits_.size() >= kMaxPendingLoads) inits_.erase(inits_.begin());
    inits_.push_back({stream.loader, {stream.level, stream.clipPath}, movie,
                      stream.level >= 0 ? nullptr : stream.clipTimeline});
}

void LoaderEvents::queue(const UrlStream& stream, std::string_view name, ScriptValue first, ScriptValue second,
                         uint32_t extra) {
    // The target is kept as level and path, so each delivery looks up whatever clip holds it then.
    events_.push_back({stream.loader, {stream.level, stream.clipPath}, name, std::move(first), std::move(second),
                       extra});
}

void LoaderEvents::deliver() {
    // Events of one target keep their order: one held holds those after it.
    std::vector<Event> ready;
    std::vector<Event> held;
    for (Event& event : events_) {
        // Once one event of a target is held, every later event of that target is held as well,
        // even if its own target would be ready, so a target's onLoadComplete never overtakes its
        // held onLoadStart.
        const bool blocked = waitsBehind(held, event.target) || targetPending(event);
        (blocked ? held : ready).push_back(std::move(event));
    }
    // events_ keeps only the held events, in their order, for the next delivery.
    events_ = std::move(held);
    for (Event& event : ready) {
        ScriptObject* loader = event.loader.asObject();
        const ScriptValue args[] = {targetValue(event.target), event.first, event.second};
        // The broadcast passes the target plus extra arguments: none for start and complete, the
        // error name for onLoadError, the two byte counts for progress.
        broadcastFrom(player_, loader, event.name, args, 1 + event.extra);
    }
}

bool LoaderEvents::waitsBehind(const std::vector<Event>& events, const Target& target) {
    return std::any_of(events.begin(), events.end(), [&](const Event& event) {
        return event.target.level == target.level && event.target.clipPath == target.clipPath;
    });
}

void LoaderEvents::afterFrame() {
    // Delivering first leaves in events_ only what is still held, which sendInits checks before
    // each onLoadInit.
    deliver();
    sendInits();
}

bool LoaderEvents::targetPending(const Event& event) {
    // Clip targets never wait for a level root.
    if (event.target.level < 0) return false;
    const MovieStream* level = player_.findLevel(event.target.level);
    // A missing level, one whose root clip already exists, or a failed movie holds nothing.
    if (!level || level->clip || level->status != kMovieOk) return false;
    if (level->firstFrameArrived()) return true;
    return std::any_of(arriving_.begin(), arriving_.end(),
                       [&](const Arriving& arriving) { return arriving.level == event.target.level; });
}

void LoaderEvents::sendInits() {
    std::vector<WaitingInit> ready;
    std::erase_if(inits_, [&](WaitingInit& wait) {
        // The target no longer shows this movie: its onLoadInit is dropped, not sent.
        if (!stillShown(wait)) return true;
        // onLoadInit comes after the target's other events.
        if (wait.movie->currentFrame < 0 || waitsBehind(events_, wait.target)) return false;
        ready.push_back(std::move(wait));
        return true;
    });
    for (WaitingInit& wait : ready) {
        const ScriptValue target = targetValue(wait.target);
        broadcastFrom(player_, wait.loader.asObject(), "onLoadInit", &target, 1);
    }
}

bool LoaderEvents::stillShown(const WaitingInit& wait) {
    // A level still shows the movie when that same MovieStream is found at its level.
    if (wait.target.level >= 0) return player_.findLevel(wait.target.level) == wait.movie;
    ScriptObject* object = findClipByPath(player_, wait.target.clipPath);
    // A clip target must be found at its path and still run the timeline recorded when the load
    // ended.
    return object && object->clip && object->clip->thread == wait.timeline;
}

ScriptValue LoaderEvents::targetValue(const Target& target) {
    PlayerScripts& scripts = player_.scripts();
    ScriptObject* object = nullptr;
    if (target.level >= 0) {
        MovieStream* level = player_.findLevel(target.level);
        object = level && level->clip ? scripts.clipObject(level->clip) : nullptr;
    } else {
        object = findClipByPath(player_, target.clipPath);
    }
    // A target that cannot be found is passed as undefined.
    return object ? objectValue(scripts.engine, object) : ScriptValue();
}

}  // namespace vexa
