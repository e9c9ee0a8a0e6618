/*
 * Moves timelines through their tags. seekFrame runs dispatchTag until a target frame is reached
 * and, when going backwards, rewinds to the first tag and rebuilds the display. advance steps a
 * playing timeline one frame per tick and loops or stops at the end; play, stop and gotoFrame
 * change that state. findLabel scans tags without running them. Before a main timeline's first
 * seek, a level root instance is placed for it on the levels' display list.
 */
#include <algorithm>

#include "base/case_compare.h"
#include "movie/display_list.h"
#include "movie/movie_stream.h"
#include "movie/levels.h"
#include "movie/tag_codes.h"
#include "movie/tag_dispatch.h"
#include "movie/timeline_thread.h"

namespace vexa {

namespace {

// The level's root instance: the pseudo-character 0xFFFE placed on the stage root at
// the level's depth; the movie's main timeline plays into it.
bool createLevelRoot(MovieStream& stream) {
    Levels* levels = stream.levels;
    if (!levels) return false;
    // An existing root from an earlier call is looked up and reused instead of being defined
    // again. A slot holding any other kind makes the call fail.
    CharacterDef* root = defineCharacter(stream, kLevelRootId);
    if (root) root->kind = kindLevelRoot;
    else root = stream.dictionary.findOwn(kLevelRootId);
    if (!root || root->kind != kindLevelRoot) return false;
    PlaceInfo info;
    info.flags = kPlaceHasCharacter;
    info.character = root;
    info.thread = &stream;
    // The level number serves as the root's depth on the stage root.
    info.depth = stream.levelNumber;
    info.version = stream.version;
    DisplayObject* node = placeObject(levels->displayList, levels->displayList.root, info);
    if (!node) return false;
    node->thread = &stream;
    stream.clip = node;
    stream.displayList = &levels->displayList;
    return true;
}

void stopStreamSound(TimelineThread& thread) { thread.streamSound.stop(); }

}  // namespace

// A main timeline is the movie stream object itself, so its stream pointer points back to this
// thread.
bool TimelineThread::isMainTimeline() const { return stream && static_cast<const TimelineThread*>(stream) == this; }

int32_t TimelineThread::tagListEnd() const {
    if (!stream || stream->totalLength < 0) return 0;
    if (isMainTimeline()) return stream->totalLength;
    // The sum is formed in 64 bits so it cannot overflow, then clamped: a firstTagPos of 100 with
    // length 50 in a 120-byte movie gives 120.
    int64_t end = int64_t{firstTagPos} + length;
    return end > stream->totalLength ? stream->totalLength : static_cast<int32_t>(end);
}

int32_t runToFrame(TimelineThread& thread, int32_t n) {
    int32_t result = kThreadPlays;
    while (thread.currentFrame < n && result == kThreadPlays) result = dispatchTag(thread);
    return result;
}

int32_t seekFrame(TimelineThread& thread, int32_t n, bool rebuild) {
    if (thread.status != kThreadPlays) return thread.status;
    MovieStream* stream = thread.stream;
    if (!stream || !stream->headerParsed) return kTimelineDataMissing;
    bool main = thread.isMainTimeline();
    // The main timeline of an import library never plays, unless the movie is a raw load.
    if (main && stream->definitionsOnly && !stream->rawLoad()) return 0;
    if (thread.unloaded) return 0;
    if (main && !thread.clip && !createLevelRoot(*stream)) return kTimelineNoRootInstance;
    // The focused text field's snapshot is taken (and dropped at the end) here once
    // text fields exist.
    if (!rebuild) return runToFrame(thread, n);

    // Keeps the next advance from stepping past the frame just reached.
    thread.skipNextAdvance = true;
    int32_t result;
    // Going back from frame 10 to 3 rewinds to the first tag with currentFrame at -1, runs frames
    // up to 2 with seeking set, then runs frame 3 normally. beginRebuild and endRebuild bracket
    // the whole pass.
    if (n < thread.currentFrame) {
        thread.reader.pos = thread.firstTagPos;
        thread.reader.resetBits();
        thread.currentFrame = -1;
        thread.label = std::string_view();
        thread.labelFrame = -1;
        thread.atEnd = false;
        DisplayObject* clip = thread.clip;
        DisplayObject* old = clip ? beginRebuild(*clip) : nullptr;
        thread.seeking = true;
        runToFrame(thread, n - 1);
        thread.seeking = false;
        result = runToFrame(thread, n);
        if (clip && thread.displayList) endRebuild(*thread.displayList, *clip, old);
    } else {
        // Going forward runs from the current position; only the target frame runs without the
        // seeking flag.
        thread.seeking = true;
        runToFrame(thread, n - 1);
        thread.seeking = false;
        result = runToFrame(thread, n);
    }
    return result;
}

void advance(TimelineThread& thread) {
    if (thread.skipNextAdvance) {
        thread.skipNextAdvance = false;
        return;
    }
    if (thread.unloaded) return;
    // enterFrame is raised on every tick, even while the timeline is stopped.
    if (thread.clip && thread.displayList) raiseClipEvent(*thread.displayList, *thread.clip, kClipEventEnterFrame);
    if (!thread.playing) return;
    int32_t target = thread.currentFrame + 1;
    // The main timeline never steps past its last loaded frame. At that frame runToFrame does
    // nothing, and playback waits there.
    if (thread.isMainTimeline()) target = std::min(target, thread.stream->lastLoadedFrame);
    int32_t result = seekFrame(thread, target, false);
    if (result == kTimelineDataMissing) return;
    // kTimelineCorrupt, kTimelineNoRootInstance and other negative results stop playback and its
    // sound.
    if (result < 0) {
        stopStreamSound(thread);
        thread.playing = false;
        return;
    }
    if (result == kTimelineEndReached) {
        stopStreamSound(thread);
        // A looping timeline rewinds to frame 0 with a rebuild; one already at frame 0 just stops.
        if (thread.loop && thread.currentFrame != 0) seekFrame(thread, 0, true);
        else thread.playing = false;
    }
}

void play(TimelineThread& thread, bool fromMenu) {
    // Started from the menu at the last frame of a timeline that does not loop, play first returns
    // to frame 0.
    if (fromMenu && !thread.loop && thread.currentFrame >= thread.frameCount - 1) gotoFrame(thread, 0);
    thread.playing = true;
}

void stop(TimelineThread& thread) {
    thread.playing = false;
    stopStreamSound(thread);
}

void gotoFrame(TimelineThread& thread, int32_t n) {
    stop(thread);
    // Always stops first; a negative target becomes frame 0.
    seekFrame(thread, std::max(n, 0), true);
}

// Counts frames from 0 at the first tag, whatever the current frame. The result is the first label
// at or after fromFrame that matches name without regard to case; a label before the first
// show-frame belongs to frame 0.
int32_t findLabel(TimelineThread& thread, std::string_view name, int32_t fromFrame) {
    MovieStream* stream = thread.stream;
    if (!stream || !stream->buffer() || !stream->headerParsed) return -1;
    int32_t listEnd = thread.tagListEnd();
    TagReader walk = stream->readerAt(thread.firstTagPos);
    walk.limit = listEnd;
    int32_t available = std::min(stream->received, listEnd);
    int32_t frame = 0;
    for (;;) {
        int32_t code = walk.nextTagHeader(available);
        // A tag that has not arrived, a corrupt header (which also requests quitting) or the end
        // tag all give -1.
        if (code == kTagNotYet) return -1;
        if (code == kTagEnd) {
            if (stream->levels) stream->levels->quitRequested = true;
            return -1;
        }
        if (code == tagEnd) return -1;
        if (code == tagShowFrame) {
            frame++;
        } else if (code == tagFrameLabel && frame >= fromFrame) {
            TagReader body = walk;
            body.size = walk.tagEnd;
            body.limit = walk.tagEnd;
            std::optional<std::string_view> text = body.stringInPlaceLimited();
            if (text && asciiEqualNoCase(*text, name)) return frame;
        }
        walk.pos = walk.tagEnd;
    }
}

}  // namespace vexa
