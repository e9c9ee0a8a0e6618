/*
 * Owns the script engine and the interpreter, wires the clip bridge and the other bridges into
 * them, and feeds them the display list's work queues as an ActionSource. take() drains the Init
 * queue first, then Construct (building each clip's registered class), then the blocks that event
 * items were expanded into, and then the Main queue. Clip script objects are made lazily, held by
 * the clip's timeline thread, and let go when that thread forgets them. Each movie gets one
 * ActionMovie record, keyed by its stream and remade when the stream's buffer moves. Every queued
 * ActionItem holds its own reference to its movie and target until it is released.
 */
#include "player/player_scripts.h"

#include "movie/clip_action_records.h"
#include "movie/display_object.h"
#include "movie/movie_stream.h"
#include "movie/work_queues.h"
#include "player/clip_construction.h"
#include "player/player.h"
#include "player/player_library.h"
#include "script/interpreter/core_objects.h"
#include "script/objects/object_members.h"
#include "script/objects/script_object.h"
#include "script/values/string_values.h"

namespace vexa {
namespace {

// Index of the lowest set bit: 0x8 gives 3, 0x6 gives 1, and 0 gives -1.
int32_t eventNumber(uint32_t eventBit) {
    for (int32_t n = 0; n < 32; ++n) {
        if (eventBit & (1u << n)) return n;
    }
    return -1;
}

// Version of the movie that owns the clip's character, or 0 when there is none; handler methods
// need 6 or later.
int32_t clipVersion(const DisplayObject& clip) {
    return clip.character && clip.character->owner ? clip.character->owner->version : 0;
}

// The class kind of a clip's object: buttons, text fields and video have their own.
uint32_t clipClassKind(const DisplayObject& clip) {
    switch (clip.kind()) {
    case kindButton: return kClassButton;
    case kindEditText: return kClassTextField;
    case kindVideoStream: return kClassVideo;
    default: return kClassPlain;
    }
}

// Whether [bytes, bytes + length) lies inside the movie's buffer.
bool insideBuffer(const MovieStream* stream, const uint8_t* bytes, int64_t length) {
    if (!stream || !stream->buffer() || !bytes || length < 0) return false;
    const uint8_t* start = stream->buffer();
    // Checked against the capacity: with a capacity of 100 and bytes at offset 90, a length of 10
    // is inside but 11 is not.
    return bytes >= start && bytes - start + length <= stream->capacity();
}

}  // namespace

MovieStream* recordsMovie(const DisplayObject& clip, const TimelineThread& thread) {
    // The movie that placed the clip is tried before the one that owns the clip's character.
    MovieStream* placing = clip.clipHolder ? clip.clipHolder->stream : nullptr;
    if (insideBuffer(placing, thread.clipActions, thread.clipActionsLength)) return placing;
    MovieStream* own = clip.character ? clip.character->owner : nullptr;
    if (insideBuffer(own, thread.clipActions, thread.clipActionsLength)) return own;
    return nullptr;
}

namespace {

// The clip's records, read with the mask width of the movie that holds them.
ClipActionCursor recordsOf(const DisplayObject& clip, const TimelineThread& thread) {
    const MovieStream* movie = recordsMovie(clip, thread);
    return movie ? clipActionRecords(thread.clipActions, thread.clipActionsLength, movie->version) : ClipActionCursor();
}

bool hasRecordFor(const DisplayObject& clip, const TimelineThread& thread, uint32_t eventBit) {
    ClipActionCursor records = recordsOf(clip, thread);
    ClipActionRecord record;
    while (nextClipActionRecord(records, record)) {
        // Key presses also need the key: queueKeyPress matches them.
        if ((record.mask & eventBit) && !(eventBit & kClipEventKeyPress)) return true;
    }
    return false;
}

bool hasHandlerFor(const TimelineThread& thread, int32_t event) {
    // An event outside 0..31 is never handled, so the -1 that eventNumber gives for an empty bit
    // yields false.
    return thread.scriptObject && event >= 0 && event < 32 && (thread.scriptObject->handlerMask & (1u << event));
}

bool isLevelRoot(const DisplayObject* clip) {
    return clip && clip->character && clip->character->kind == kindLevelRoot;
}

void setVersionProperty(ScriptEngine& engine, ScriptObject* object) {
    if (!object) return;
    AtomRef name = AtomRef::adopt(internText(engine.atoms, "$version"));
    // If "$version" cannot be interned, the object is left without it.
    if (name.get()) setMember(engine, object, name, makeString(engine, kPlayerVersionText));
}

// The first item of a queue, unlinked; null when it is empty.
WorkItem* takeFirst(WorkQueue& queue) {
    WorkItem* item = queue.head;
    if (!item) return nullptr;
    queue.head = item->next;
    // Taking the last item also clears tail, so the next append does not link onto a freed item.
    if (!queue.head) queue.tail = nullptr;
    queue.count--;
    item->next = nullptr;
    return item;
}

}  // namespace

// Members are built in declaration order, so engine exists before interpreter(engine) uses it, and
// clips before engine.
PlayerScripts::PlayerScripts(Player& player)
    : clips(player),
      interpreter(engine),
      player_(player),
      targets_(player),
      timeline_(*this),
      loads_(player),
      drag_(player) {
    // Names are interned before any clip lookup; anyClipMember and setAnyClipMember compare
    // against them.
    clipNames_.intern(engine.atoms);
    engine.clips = &clips;
    engine.player = &player;
    interpreter.setActionSource(this);
    interpreter.setHost(this);
    interpreter.traceSink = this;
    interpreter.bridges.timeline = &timeline_;
    interpreter.bridges.loading = &loads_;
    interpreter.bridges.targets = &targets_;
    interpreter.bridges.input = &drag_;
}

PlayerScripts::~PlayerScripts() {
    // Pending items are released before the movies, because each item holds a reference to its
    // movie.
    for (ActionItem& item : expanded_) releaseActionItem(item);
    expanded_.clear();
    for (auto& entry : movies_) releaseMovie(entry.second.movie);
    movies_.clear();
}

void PlayerScripts::applyLimits() {
    // Non-positive settings clamp to 0: a maxRecursion of -5 becomes 0.
    interpreter.limits.maxRecursion = static_cast<uint32_t>(player_.maxRecursion > 0 ? player_.maxRecursion : 0);
    interpreter.limits.scriptTimeoutMs =
        static_cast<uint32_t>(player_.scriptTimeoutMs > 0 ? player_.scriptTimeoutMs : 0);
}

void PlayerScripts::runActions() {
    // Limits are read again on every drain, so a change on the Player applies from the next run.
    applyLimits();
    interpreter.runActions();
}

void PlayerScripts::runNow(const uint8_t* code, uint32_t length, ActionMovie* movie, ScriptObject* target) {
    // A block asked for during a run is dropped, not queued for later.
    if (interpreter.running()) return;
    applyLimits();
    // The interpreter's own store holds just this block while it runs.
    interpreter.setActionSource(nullptr);
    interpreter.queueActions(ActionQueueKind::Main, code, length, movie, target);
    interpreter.runActions();
    interpreter.setActionSource(this);
}

ActionMovie* PlayerScripts::actionMovie(MovieStream& stream) {
    // Null until the header is parsed, unless the data is already known to be a movie.
    if (!stream.headerParsed && !stream.dataIsMovie) return nullptr;
    // operator[] adds an empty record the first time a stream is seen.
    MovieRecord& record = movies_[&stream];
    if (record.movie && record.buffer != stream.buffer()) {
        // The bytes moved: blocks decoded from the old place must not be found again.
        releaseMovie(record.movie);
        record.movie = nullptr;
    }
    if (!record.movie) {
        record.movie = newActionMovie(stream.version);
        record.buffer = stream.buffer();
    }
    return record.movie;
}

void PlayerScripts::forgetMovie(MovieStream& stream) {
    auto found = movies_.find(&stream);
    if (found != movies_.end()) {
        // Blocks of the movie that wait to run go with it; one that runs now keeps its
        // decoded code until it ends.
        ActionMovie* movie = found->second.movie;
        for (auto item = expanded_.begin(); item != expanded_.end();) {
            if (item->movie != movie) {
                ++item;
                continue;
            }
            releaseActionItem(*item);
            item = expanded_.erase(item);
        }
        releaseMovie(movie);
        movies_.erase(found);
    }
    // Runs even when the movie had no record, so the main timeline's object goes either way.
    forgetClipObject(stream);
}

ScriptObject* PlayerScripts::clipObject(DisplayObject* clip) {
    // A clip without a timeline thread never gets an object.
    if (!clip || !clip->thread) return nullptr;
    TimelineThread& thread = *clip->thread;
    if (!thread.scriptObject) {
        ScriptObject* object = newObject(engine);
        if (!object) return nullptr;
        object->clip = clip;
        object->classKind = clipClassKind(*clip);
        // This internal reference belongs to the thread and is dropped in forgetClipObject.
        retainInternal(object);
        thread.scriptObject = object;
        if (isLevelRoot(clip)) setVersionProperty(engine, object);
    }
    return thread.scriptObject;
}

void PlayerScripts::setPlayerVersion(MovieStream& level) {
    if (isLevelRoot(level.clip)) setVersionProperty(engine, clipObject(level.clip));
}

void PlayerScripts::forgetClipObject(TimelineThread& thread) {
    // The init object is released as well, before the clip's own object.
    if (ScriptObject* init = thread.initObject) {
        thread.initObject = nullptr;
        releaseInternal(init);
    }
    ScriptObject* object = thread.scriptObject;
    if (!object) return;
    thread.scriptObject = nullptr;
    // Its values stop finding it: lookups cached through them must be made again.
    ++engine.layoutEpoch;
    endClipObject(object);
    releaseInternal(object);
}

bool PlayerScripts::codeItem(const WorkItem& item, ActionItem& out) {
    // Event items are not handled here; take() sends them to expandEvent.
    if (!item.hasCode() || item.event != kPlainCode) return false;
    MovieStream* stream = item.movie;
    // The difference is taken in 64 bits, so an end before the start (codePos 50, codeEnd 40 gives
    // -10) is rejected by insideBuffer rather than wrapping.
    int64_t length = int64_t{item.codeEnd} - item.codePos;
    const uint8_t* code = stream->buffer() ? stream->buffer() + item.codePos : nullptr;
    if (item.codePos < 0 || !insideBuffer(stream, code, length)) return false;
    ActionMovie* movie = actionMovie(*stream);
    if (!movie) return false;
    out = ActionItem();
    out.code = code;
    out.length = static_cast<uint32_t>(length);
    out.movie = movie;
    // The item holds its own references to the movie and the target; releaseActionItem gives them
    // back.
    retainMovie(movie);
    out.target = clipObject(item.target);
    if (out.target) retainInternal(out.target);
    out.domain = item.domain;
    return true;
}

void PlayerScripts::expandEvent(const WorkItem& item) {
    DisplayObject* clip = item.target;
    TimelineThread* thread = clip ? clip->thread : nullptr;
    // An event number outside 0..31 cannot form a mask bit.
    if (!thread || item.event < 0 || item.event >= 32) return;
    uint32_t eventBit = 1u << item.event;
    ScriptObject* target = clipObject(clip);
    if (MovieStream* stream = recordsMovie(*clip, *thread)) {
        ActionMovie* movie = actionMovie(*stream);
        // Records are read from the movie whose buffer holds them, using that movie's version.
        ClipActionCursor records = clipActionRecords(thread->clipActions, thread->clipActionsLength, stream->version);
        ClipActionRecord record;
        while (movie && nextClipActionRecord(records, record)) {
            // Key-press records are skipped because they also need a matching key.
            if (!(record.mask & eventBit) || (eventBit & kClipEventKeyPress)) continue;
            ActionItem block;
            block.code = record.code;
            block.length = record.length;
            block.movie = movie;
            retainMovie(movie);
            block.target = target;
            if (target) retainInternal(target);
            block.domain = item.domain;
            expanded_.push_back(block);
        }
    }
    // The handler item has no code of its own, only the event number. It is queued after every
    // record block of the same event, and only when the work item names a movie.
    if (target && clipVersion(*clip) >= 6 && hasHandlerFor(*thread, item.event) && item.movie) {
        if (ActionMovie* movie = actionMovie(*item.movie)) {
            ActionItem handler;
            handler.movie = movie;
            retainMovie(movie);
            handler.target = target;
            retainInternal(target);
            handler.event = item.event;
            handler.domain = item.domain;
            expanded_.push_back(handler);
        }
    }
}

bool PlayerScripts::hasWork() const {
    const WorkQueues& queues = player_.displayList.queues;
    // A pending Construct item counts as work even though take() returns no item for it.
    return !expanded_.empty() || queues[QueueKind::Init].head || queues[QueueKind::Construct].head ||
           queues[QueueKind::Main].head;
}

bool PlayerScripts::take(ActionItem& out) {
    WorkQueues& queues = player_.displayList.queues;
    // Construct items and event items loop back; only a ready code item or an expanded block
    // leaves with true.
    for (;;) {
        // Initialisation before construction before the main queue; the items an event
        // stands for sit at the head of the main queue.
        WorkItem* item = takeFirst(queues[QueueKind::Init]);
        if (!item) {
            // Construct is reached only when Init is empty, so new Init items always run first.
            if (WorkItem* construct = takeFirst(queues[QueueKind::Construct])) {
                // The registered class of a new clip is constructed here, between blocks.
                DisplayObject* clip = construct->target;
                freeWorkItem(construct);
                if (clip) constructClip(*this, *clip);
                // If construction aborted the engine, draining stops here.
                if (engine.abort) return false;
                continue;
            }
        }
        // Expanded blocks come after Init and Construct but before any further Main item.
        if (!item && !expanded_.empty()) {
            out = expanded_.front();
            expanded_.pop_front();
            return true;
        }
        if (!item) item = takeFirst(queues[QueueKind::Main]);
        if (!item) return false;
        bool ready = false;
        // An event item queues its blocks into expanded_, and the next pass returns the first of
        // them unless Init or Construct gained items in the meantime.
        if (item->event != kPlainCode) expandEvent(*item);
        else ready = codeItem(*item, out);
        // The work item is freed whether or not it yielded code; codeItem has already copied what
        // it needed.
        freeWorkItem(item);
        if (ready) return true;
    }
}

void PlayerScripts::abandon() {
    WorkQueues& queues = player_.displayList.queues;
    for (WorkQueue& queue : queues.queues) {
        queue.clear();
        // Locked queues stay that way until unlock(), after everything queued has been dropped.
        queue.locked = true;
    }
    for (ActionItem& item : expanded_) releaseActionItem(item);
    expanded_.clear();
}

void PlayerScripts::unlock() {
    for (WorkQueue& queue : player_.displayList.queues.queues) queue.locked = false;
}

uint32_t PlayerScripts::milliseconds() { return player_.milliseconds(); }

uint32_t PlayerScripts::randomSeed() { return player_.randomSeed(); }

double PlayerScripts::currentTime() { return player_.currentTime(); }

uint32_t PlayerScripts::watchdogMilliseconds() { return player_.watchdogMilliseconds(); }

bool PlayerScripts::askAbortScript() { return player_.askAbortScript(); }

void PlayerScripts::trace(std::string_view text) { player_.traceOutput(text); }

// Key presses never count here through records, only through a handler in version 6 and later
// movies.
bool clipReactsTo(const DisplayObject& clip, uint32_t eventBit) {
    const TimelineThread* thread = clip.thread;
    if (!thread) return false;
    if (hasRecordFor(clip, *thread, eventBit)) return true;
    return clipVersion(clip) >= 6 && hasHandlerFor(*thread, eventNumber(eventBit));
}

}  // namespace vexa
