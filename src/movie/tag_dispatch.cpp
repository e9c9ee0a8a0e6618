#include "movie/tag_dispatch.h"

#include <algorithm>

#include "movie/display_list.h"
#include "movie/movie_stream.h"
#include "movie/levels.h"
#include "movie/tag_codes.h"
#include "movie/tag_handlers.h"

namespace vexa {

namespace {

// Frame tags run on every sprite timeline, and on a main timeline unless the movie is
// an import library (a raw movie load for a script object always runs them).
bool frameTagsAllowed(const TimelineThread& thread) {
    if (!thread.isMainTimeline()) return true;
    return thread.stream->rawLoad() || !thread.stream->definitionsOnly;
}

}  // namespace

bool actionsHeldBack(const TimelineThread& thread) {
    const MovieStream* stream = thread.stream;
    return stream && stream->importWait.waiting() && !stream->rawLoad();
}

int32_t dispatchTag(TimelineThread& thread) {
    if (thread.atEnd) return kTimelineEndReached;
    MovieStream* stream = thread.stream;
    if (!stream || !stream->buffer() || stream->totalLength < 0) return kTimelineDataMissing;
    if (stream->importWait.waiting() && !stream->rawLoad() && !bindWaitingImport(*stream)) return kTimelineDataMissing;

    TagReader& reader = thread.reader;
    reader.data = stream->buffer();
    reader.size = stream->capacity();
    reader.version = stream->version;
    int32_t listEnd = thread.tagListEnd();
    reader.limit = listEnd;
    int32_t available = std::min(stream->received, listEnd);
    int32_t code = reader.nextTagHeader(available);
    if (code == kTagEnd) {
        if (stream->levels) stream->levels->quitRequested = true;
        return kTimelineCorrupt;
    }
    if (code == kTagNotYet) {
        // Everything up to the end of the tag list is there: the list simply ends.
        if (available >= listEnd) {
            thread.atEnd = true;
            return kTimelineEndReached;
        }
        return kTimelineDataMissing;
    }

    // Handlers read through a cursor that ends with the tag.
    TagReader body = reader;
    body.size = reader.tagEnd;
    body.limit = reader.tagEnd;
    int32_t next = reader.tagEnd;
    TagClass kind = tagClassOf(code);
    if (kind == TagClass::Definition) {
        handleDefinitionTag(thread, body, code);
    } else if (kind == TagClass::Frame && frameTagsAllowed(thread)) {
        if (code == tagShowFrame) {
            reader.pos = next;
            thread.currentFrame++;
            if (thread.labelFrame != thread.currentFrame) thread.label = std::string_view();
            return thread.status;
        }
        if (code == tagFrameLabel) {
            std::optional<std::string_view> text = body.stringInPlaceLimited();
            thread.label = text ? *text : std::string_view();
            thread.labelFrame = thread.currentFrame + 1;
        } else {
            handleFrameTag(thread, body, code);
        }
    }
    reader.pos = next;
    return thread.status;
}

int32_t dispatchDefinitions(MovieStream& stream) {
    if (stream.definitionsBusy) return kTimelineDataMissing;
    stream.definitionsBusy = true;
    int32_t result = kThreadPlays;
    while (result == kThreadPlays) result = dispatchTag(stream);
    stream.definitionsBusy = false;
    return result;
}

}  // namespace vexa
