/*
 * Implements the interpreter's timeline bridge on clips. Each operation first finds the clip's
 * playing timeline through clipTimeline, and does nothing when the clip is gone or its thread is
 * not playing or is unloaded. Frames given as script text go through expressionClip, which splits
 * off an optional target path before the last colon and resolves it. The rest then goes through
 * frameFromText, which yields a frame counted from 0 or the frame of a label. frameActions walks
 * the timeline's tags to collect one frame's action blocks for opCall.
 */
#include "player/timeline_control.h"

#include <algorithm>
#include <cmath>

#include "movie/display_object.h"
#include "movie/movie_stream.h"
#include "movie/tag_codes.h"
#include "movie/timeline_thread.h"
#include "script/objects/script_object.h"
#include "player/clip_creation.h"
#include "player/player_scripts.h"
#include "player/target_paths.h"
#include "script/values/conversions.h"
#include "script/values/number_text.h"

namespace vexa {
namespace {

// A frame given as script text: a number counted from 1 (bias added; below 1 gives a
// negative frame), or a label of the timeline. False when there is no such frame.
bool frameFromText(TimelineThread& thread, std::string_view text, uint32_t bias, int32_t& frame) {
    double number = 0;
    // A number wins over a label: "3" gives frame 2, or 7 with a bias of 5. "0" gives -1, which
    // goTo raises to 0, and NaN names no frame.
    if (parseDecimal(text, false, number)) {
        if (std::isnan(number)) return false;
        double n = std::trunc(number) - 1 + bias;
        frame = static_cast<int32_t>(std::clamp(n, -1.0, 2147483646.0));
        return true;
    }
    frame = findLabel(thread, text);
    return frame >= 0;
}

// The clip a frame expression acts on, leaving its frame part in text: a target path
// before the last colon names it from clip (an empty path is clip itself).
ScriptObject* expressionClip(Player& player, ScriptObject* clip, std::string_view& text) {
    double number = 0;
    const size_t colon = text.rfind(':');
    // With no colon, or when the whole text reads as a number, the entire text is a frame of the
    // clip itself.
    if (colon == std::string_view::npos || parseDecimal(text, false, number)) return clip;
    // Split at the last colon: "/a/b:5" names clip /a/b at frame 5, and ":intro" is label intro of
    // the clip itself.
    std::string_view path = text.substr(0, colon);
    text = text.substr(colon + 1);
    // A path that names nothing gives null, which clipTimeline then turns into no operation.
    return path.empty() ? clip : resolveTarget(player, clip, path, 0);
}

// The frame as gotos take it: below 0 counts as 0.
void goTo(TimelineThread& thread, int32_t frame) { gotoFrame(thread, std::max(frame, 0)); }

}  // namespace

// Null for a missing object or clip, a clip with no thread, or a thread that is not playing or has
// been unloaded.
TimelineThread* clipTimeline(ScriptObject* clip) {
    if (!clip || !clip->clip) return nullptr;
    TimelineThread* thread = clip->clip->thread;
    return thread && thread->status == kThreadPlays && !thread->unloaded ? thread : nullptr;
}

void TimelineControl::nextFrame(ScriptEngine&, ScriptObject* clip) {
    if (TimelineThread* thread = clipTimeline(clip)) goTo(*thread, thread->currentFrame + 1);
}

void TimelineControl::prevFrame(ScriptEngine&, ScriptObject* clip) {
    if (TimelineThread* thread = clipTimeline(clip)) goTo(*thread, thread->currentFrame - 1);
}

void TimelineControl::play(ScriptEngine&, ScriptObject* clip) {
    if (TimelineThread* thread = clipTimeline(clip)) vexa::play(*thread);
}

void TimelineControl::stop(ScriptEngine&, ScriptObject* clip) {
    if (TimelineThread* thread = clipTimeline(clip)) vexa::stop(*thread);
}

void TimelineControl::gotoFrame(ScriptEngine&, ScriptObject* clip, uint32_t frame) {
    // Capped at 0x7FFFFFFE so the cast to int32_t stays positive.
    if (TimelineThread* thread = clipTimeline(clip)) goTo(*thread, static_cast<int32_t>(std::min(frame, 0x7FFFFFFEu)));
}

void TimelineControl::gotoLabel(ScriptEngine&, ScriptObject* clip, std::string_view label) {
    TimelineThread* thread = clipTimeline(clip);
    if (!thread) return;
    int32_t frame = findLabel(*thread, label);
    // An unknown label leaves the timeline where it is.
    if (frame >= 0) goTo(*thread, frame);
}

void TimelineControl::gotoFrameExpression(ScriptEngine&, ScriptObject* clip, std::string_view text, uint32_t bias,
                                          bool andPlay) {
    TimelineThread* thread = clipTimeline(expressionClip(scripts_.player(), clip, text));
    if (!thread) return;
    int32_t frame = 0;
    if (!frameFromText(*thread, text, bias, frame)) return;
    goTo(*thread, frame);
    // The goto comes first, so play starts from the new frame.
    if (andPlay) vexa::play(*thread);
}

bool TimelineControl::isFrameLoaded(ScriptEngine&, ScriptObject* clip, uint32_t frame) {
    TimelineThread* thread = clipTimeline(clip);
    // Only a main timeline streams in, so a missing clip and every other timeline count as fully
    // loaded.
    if (!thread || !thread->isMainTimeline()) return true;
    return static_cast<int64_t>(frame) <= thread->stream->lastLoadedFrame;
}

bool TimelineControl::isFrameLoaded(ScriptEngine& engine, ScriptObject* clip, const ScriptValue& frame) {
    const std::string expression = convertToString(engine, frame);
    std::string_view text = expression;
    ScriptObject* named = expressionClip(scripts_.player(), clip, text);
    TimelineThread* thread = clipTimeline(named);
    if (!thread) return true;
    int32_t n = 0;
    // A frame text that names nothing counts as not loaded, while a missing clip counts as loaded.
    if (!frameFromText(*thread, text, 0, n)) return false;
    return isFrameLoaded(engine, named, static_cast<uint32_t>(std::max(n, 0)));
}

// Counts ShowFrame tags from the timeline's first tag and copies out each DoAction body inside the
// wanted frame. It stops at that frame's ShowFrame, at the End tag, or where no further header can
// be read. The blocks point into the stream's buffer, and runOn is the clip the path named.
bool TimelineControl::frameActions(ScriptEngine&, ScriptObject* clip, std::string_view text,
                                   std::vector<ActionBlock>& out, ScriptObject*& runOn) {
    clip = expressionClip(scripts_.player(), clip, text);
    TimelineThread* thread = clipTimeline(clip);
    if (!thread || !thread->stream || !thread->stream->buffer()) return false;
    int32_t wanted = 0;
    if (!frameFromText(*thread, text, 0, wanted) || wanted < 0) return false;
    MovieStream& stream = *thread->stream;
    ActionMovie* movie = scripts_.actionMovie(stream);
    if (!movie) return false;
    int32_t listEnd = thread->tagListEnd();
    TagReader walk = stream.readerAt(thread->firstTagPos);
    walk.limit = listEnd;
    // Reading is limited to the bytes received so far, so a frame that has not fully arrived
    // yields only the actions already present.
    int32_t available = std::min(stream.received, listEnd);
    int32_t frame = 0;
    for (;;) {
        int32_t code = walk.nextTagHeader(available);
        if (code < 0 || code == tagEnd) break;
        if (code == tagShowFrame) {
            if (frame == wanted) break;
            frame++;
        } else if (code == tagDoAction && frame == wanted && walk.tagEnd > walk.pos) {
            out.push_back({stream.buffer() + walk.pos, static_cast<uint32_t>(walk.tagEnd - walk.pos), movie});
        }
        walk.pos = walk.tagEnd;
    }
    runOn = clip;
    return !out.empty();
}

void TimelineControl::cloneSprite(ScriptEngine& engine, ScriptObject* source, std::string_view name, int32_t depth) {
    const int32_t version = engine.running.codeVersion;
    // Only clips are duplicated, and only at a depth the running code's version may place at.
    if (source && source->clip && source->clip->isClip() && scriptMayPlaceAt(depth, version)) {
        duplicateClip(scripts_, *source->clip, name, depth, nullptr, version);
    }
}

void TimelineControl::removeSprite(ScriptEngine&, ScriptObject* clip) {
    // Only clips are removed this way; any other object is ignored.
    if (clip && clip->clip && clip->clip->isClip()) removeScriptClip(*clip->clip);
}

}  // namespace vexa
