// The handlers behind dispatchTag, by tag class. Each gets a cursor over the tag's body
// only (its size ends at the tag's end, so no read leaves the tag).
#pragma once

#include <cstdint>

#include "base/tag_reader.h"

namespace vexa {

struct TimelineThread;
class MovieStream;

void handleDefinitionTag(TimelineThread& thread, TagReader& body, int32_t code);
void handleFrameTag(TimelineThread& thread, TagReader& body, int32_t code);
void handleExportAssets(MovieStream& stream, TagReader& body);
void handleImportAssets(TimelineThread& thread, TagReader& body);

// True when the thread's movie holds back its queued actions (it waits for an import).
bool actionsHeldBack(const TimelineThread& thread);

}  // namespace vexa
