// Class 900: the methods of MovieClip.prototype other than drawing, by method number,
// and the natives behind the tabIndex and _lockroot accessors.
#include <algorithm>
#include <cmath>
#include <string>

#include "movie/display_list.h"
#include "movie/movie_stream.h"
#include "movie/timeline_thread.h"
#include "player/clip_creation.h"
#include "player/clip_drag.h"
#include "player/clip_geometry.h"
#include "player/clip_natives.h"
#include "player/player.h"
#include "player/player_scripts.h"
#include "player/target_paths.h"
#include "script/builtins/native_helpers.h"
#include "script/interpreter/core_objects.h"
#include "script/script_engine.h"
#include "script/values/conversions.h"

namespace vexa {
namespace {

// Method numbers of the native calls; numbers not listed, such as 8 and 9, fall to the switch's
// default and do nothing.
enum MovieClipMethod : uint32_t {
    kAttachMovie = 0,
    kSwapDepths = 1,
    kLocalToGlobal = 2,
    kGlobalToLocal = 3,
    kHitTest = 4,
    kGetBounds = 5,
    kGetBytesTotal = 6,
    kGetBytesLoaded = 7,
    // Later: 8 attachAudio (sound) and 9 attachVideo (video).
    kGetDepth = 10,
    kSetMask = 11,
    kPlay = 12,
    kStop = 13,
    kNextFrame = 14,
    kPrevFrame = 15,
    kGotoAndPlay = 16,
    kGotoAndStop = 17,
    kDuplicateMovieClip = 18,
    kRemoveMovieClip = 19,
    kStartDrag = 20,
    kStopDrag = 21,
    kGetNextHighestDepth = 22,
    kGetInstanceAtDepth = 23,
    kGetVXBVersion = 24,
    // The accessors the library makes of these.
    kGetTabIndex = 100,
    kSetTabIndex = 101,
    kGetLockRoot = 102,
    kSetLockRoot = 103,
};

// Depths that swapDepths moves between.
constexpr int32_t kHighestSwapDepth = kFirstReservedDepth - 1;

// True for a clip without a parent and for a clip whose parent has none, the root of a level.
bool isLevelRootClip(const DisplayObject& clip) { return !clip.parent || !clip.parent->parent; }

// The new clip as the methods return it: to code of version 6 and later only.
void returnClip(NativeCall& call, const ObjectPin& made) {
    // Code of version 5 or earlier gets no result from attachMovie and duplicateMovieClip, even
    // when the clip was made.
    if (made && call.engine.running.codeVersion >= 6) call.result = objectValue(call.engine, made.get());
}

std::string textArgument(NativeCall& call, uint32_t index) { return convertToString(call.engine, call.arg(index)); }

ScriptObject* initArgument(NativeCall& call, uint32_t index) {
    return call.argCount > index ? referencedObject(call.engine, call.arg(index)) : nullptr;
}

void attachMovie(NativeCall& call, const ObjectPin& self) {
    // The arguments are symbol, name and depth, with an optional init object fourth; fewer than
    // three does nothing.
    if (call.argCount < 3) return;
    const int32_t depth = displayDepthOf(numberArgument(call, 2));
    const std::string symbol = textArgument(call, 0);
    const std::string name = textArgument(call, 1);
    const int32_t version = call.engine.running.codeVersion;
    // The depth must be one a script of this code version may place at, or nothing is attached.
    if (!self->clip || !scriptMayPlaceAt(depth, version)) return;
    returnClip(call, attachClip(scriptsOf(call), *self->clip, symbol, name, depth, initArgument(call, 3), version));
}

void duplicateMovieClip(NativeCall& call, const ObjectPin& self) {
    if (call.argCount < 2) return;
    const int32_t depth = displayDepthOf(numberArgument(call, 1));
    const std::string name = textArgument(call, 0);
    const int32_t version = call.engine.running.codeVersion;
    if (!self->clip || !scriptMayPlaceAt(depth, version)) return;
    returnClip(call, duplicateClip(scriptsOf(call), *self->clip, name, depth, initArgument(call, 2), version));
}

void swapDepths(NativeCall& call, const ObjectPin& self) {
    if (call.argCount < 1) return;
    DisplayObject* other = clipArgument(call, 0);
    // A clip argument gives its depth; any other argument is read as a number.
    const double number = other ? 0 : numberArgument(call, 0);
    DisplayObject* clip = self->clip;
    // Level roots never change depth.
    if (!clip || isLevelRootClip(*clip)) return;
    int32_t to = 0;
    if (other) {
        // A clip argument must share this clip's parent, or nothing moves.
        if (other->parent != clip->parent) return;
        to = other->depth;
    } else {
        // A number argument that is NaN moves nothing.
        if (std::isnan(number)) return;
        to = displayDepthOf(number);
    }
    auto swappable = [](int32_t depth) { return depth >= 0 && depth <= kHighestSwapDepth; };
    // Both the current and the new depth must lie from 0 to just below the reserved depths; a clip
    // at a negative or reserved depth stays where it is.
    if (!swappable(clip->depth) || !swappable(to)) return;
    vexa::swapDepths(*clip->parent, clip, clip->depth, to);
    // Which of two children of one name is found first may have changed.
    call.engine.player->childNamesChanged();
}

void getNextHighestDepth(NativeCall& call, const DisplayObject& clip) {
    // Starts at -1 so that a clip with no script-visible children answers 0.
    int64_t highest = -1;
    for (const DisplayObject* child = clip.firstChild; child; child = child->next) {
        // Children at reserved depths are ignored; the others are counted in script depths,
        // display depth less kScriptDepthOffset.
        if (child->depth < kFirstReservedDepth) {
            highest = std::max<int64_t>(highest, int64_t{child->depth} - kScriptDepthOffset);
        }
    }
    // Example: a single child at script depth 4 gives 5; children only at negative script depths
    // still give 0, as the result is never below 0.
    call.result = ScriptValue::number(static_cast<double>(std::max<int64_t>(highest + 1, 0)));
}

void getInstanceAtDepth(NativeCall& call, const ObjectPin& self) {
    if (call.argCount < 1) return;
    const int32_t depth = displayDepthOf(numberArgument(call, 0));
    // Reserved depths never return an instance.
    if (!self->clip || depth >= kFirstReservedDepth) return;
    DisplayObject* child = findAtDepth(*self->clip, depth);
    ScriptObject* object = child ? scriptsOf(call).clipObject(child) : nullptr;
    // An instance the caller may not access is left out, as is a child without a script object.
    if (object && accessAdmitted(call.engine, object)) call.result = objectValue(call.engine, object);
}

void getBytes(NativeCall& call, const DisplayObject& clip, bool loaded) {
    const ClipByteCounts counts = clipByteCounts(clip);
    call.result = ScriptValue::number(loaded ? counts.loaded : counts.total);
}

void setMask(NativeCall& call, const ObjectPin& self) {
    if (call.argCount < 1) return;
    const ScriptValue& argument = call.arg(0);
    // null or undefined removes the mask; any other argument must name a clip.
    const bool removes = argument.isNull() || argument.isUndefined();
    DisplayObject* mask = removes ? nullptr : clipArgument(call, 0);
    DisplayObject* clip = self->clip;
    if (!clip) return;
    // An argument that is neither null, undefined nor a clip links nothing and answers false;
    // otherwise the answer is linkScriptMask's.
    const bool linked = (removes || mask) && linkScriptMask(*clip, mask);
    call.result = ScriptValue::boolean(linked);
}

// The timeline methods go through the interpreter's timeline bridge, as the opcodes do.
void timelineMethod(NativeCall& call, const ObjectPin& self) {
    TimelineBridge* timeline = scriptsOf(call).interpreter.bridges.timeline;
    if (!timeline) return;
    ScriptEngine& engine = call.engine;
    ScriptObject* object = self.get();
    switch (call.method) {
    case kPlay: timeline->play(engine, object); break;
    case kStop: timeline->stop(engine, object); break;
    case kNextFrame: timeline->nextFrame(engine, object); break;
    case kPrevFrame: timeline->prevFrame(engine, object); break;
    // gotoAndPlay and gotoAndStop: the frame argument goes as text to the bridge, which plays on
    // only for gotoAndPlay; without an argument nothing happens.
    default: {
        if (call.argCount < 1) return;
        const std::string frame = textArgument(call, 0);
        timeline->gotoFrameExpression(engine, object, frame, 0, call.method == kGotoAndPlay);
        break;
    }
    }
}

void startDragMethod(NativeCall& call, const ObjectPin& self) {
    const bool lockCenter = call.argCount > 0 && toBoolean(call.engine, call.arg(0));
    // The constraint applies when a third argument is given and is not undefined.
    const bool constrained = call.argCount > 2 && !call.arg(2).isUndefined();
    double edges[4] = {0, 0, 0, 0};
    // Arguments 1 to 4 are left, top, right and bottom; missing ones stay 0. Example:
    // startDrag(true, 10, 20) gives edges 10, 20, 0, 0 and a constraint, as its third argument is
    // 20.
    for (uint32_t i = 1; i < 5 && i < call.argCount; ++i) edges[i - 1] = numberArgument(call, i);
    if (self->clip) startDrag(*call.engine.player, *self->clip, lockCenter, constrained, edges[0], edges[1], edges[2], edges[3]);
}

void setTabIndex(NativeCall& call, const ObjectPin& self) {
    const ScriptValue& value = call.arg(0);
    // null or undefined stores -1, which getTabIndex then answers with undefined.
    const int32_t index = value.isNull() || value.isUndefined() ? -1 : toFixedSaturated(numberArgument(call, 0));
    if (self->clip) self->clip->tabIndex = index;
}

void setLockRoot(NativeCall& call, const ObjectPin& self) {
    const bool locked = toBoolean(call.engine, call.arg(0));
    if (!self->clip) return;
    self->clip->lockRoot = locked ? 1 : 0;
    dropTargetPaths(*self->clip);
}

}  // namespace

ClipByteCounts clipByteCounts(const DisplayObject& clip) {
    // A loader fetching the movie counts the same bytes: those of the movie's stream.
    const TimelineThread* thread = clip.thread;
    // A main timeline counts its movie's stream: received bytes capped by the total, the total by
    // 0. Example: 5000 received with a total of -1 gives 0 and 0.
    if (thread && thread->isMainTimeline()) {
        const MovieStream& movie = *thread->stream;
        const int32_t total = std::max(movie.totalLength, 0);
        return {static_cast<double>(std::min(movie.received, total)), static_cast<double>(total)};
    }
    const CharacterDef* def = clip.character;
    double size = 0;
    // Otherwise both counts are the definition's size: a sprite's tag list length or the data
    // length, and 0 without a character.
    if (def) size = def->kind == kindSprite ? def->sprite.tagListLength : def->data.length;
    return {size, size};
}

void movieClipClass(NativeCall& call) {
    ObjectPin self = thisClip(call);
    if (!self) return;
    DisplayObject& clip = *self->clip;
    switch (call.method) {
    case kAttachMovie: attachMovie(call, self); break;
    case kSwapDepths: swapDepths(call, self); break;
    case kLocalToGlobal: localToGlobal(call, self); break;
    case kGlobalToLocal: globalToLocal(call, self); break;
    case kHitTest: hitTest(call, self); break;
    case kGetBounds: getBounds(call, self); break;
    case kGetBytesTotal: getBytes(call, clip, false); break;
    case kGetBytesLoaded: getBytes(call, clip, true); break;
    // Depths as scripts see them, display depth less kScriptDepthOffset.
    case kGetDepth: call.result = ScriptValue::number(static_cast<double>(clip.depth) - kScriptDepthOffset); break;
    case kSetMask: setMask(call, self); break;
    case kPlay:
    case kStop:
    case kNextFrame:
    case kPrevFrame:
    case kGotoAndPlay:
    case kGotoAndStop: timelineMethod(call, self); break;
    case kDuplicateMovieClip: duplicateMovieClip(call, self); break;
    // The clip's own rules decide whether it goes.
    case kRemoveMovieClip: removeScriptClip(clip); break;
    case kStartDrag: startDragMethod(call, self); break;
    // Stops whatever drag the player has, not only one of this clip.
    case kStopDrag: stopDrag(*call.engine.player); break;
    case kGetNextHighestDepth: getNextHighestDepth(call, clip); break;
    case kGetInstanceAtDepth: getInstanceAtDepth(call, self); break;
    case kGetVXBVersion: {
        const MovieStream* movie = clip.character ? clip.character->owner : nullptr;
        // The version of the movie that defined the clip's character; -1 without a character, an
        // owner movie or its parsed header.
        call.result = ScriptValue::number(movie && movie->headerParsed ? movie->version : -1);
        break;
    }
    case kGetTabIndex:
        // A negative tab index leaves the result undefined.
        if (clip.tabIndex >= 0) call.result = ScriptValue::number(clip.tabIndex);
        break;
    case kSetTabIndex: setTabIndex(call, self); break;
    case kGetLockRoot: call.result = ScriptValue::boolean(clip.lockRoot != 0); break;
    case kSetLockRoot: setLockRoot(call, self); break;
    default: break;
    }
}

}  // namespace vexa
