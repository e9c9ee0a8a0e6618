// The dispatch routine every timeline walks its tags with: definitions go to the
// movie's dictionary, frame commands (place, remove, actions, labels ...) to the
// display list and the action queues.
#pragma once

#include <cstdint>
#include <string_view>

#include "movie/timeline_thread.h"

namespace vexa {

struct CharacterDef;
class MovieStream;

// Handles the next tag of the thread. Returns kTimelineEndReached when the end was
// already reached, kTimelineDataMissing when no tag can be handled now (not arrived,
// or the movie waits for an import), kTimelineCorrupt after a corrupt tag header, else
// the thread's status word.
int32_t dispatchTag(TimelineThread& thread);

// Handles the definitions of an import library as far as they have arrived (its
// frame tags never run). Returns the last dispatch result.
int32_t dispatchDefinitions(MovieStream& stream);

// The exported entry of that name: the movie's own exports, for movies of version 6
// and later those of the movies it imported from, then the movie it plays inside.
CharacterDef* findExported(const MovieStream& stream, std::string_view name);

// Binds a waiting import if its source has finished loading; true when the wait ended.
bool bindWaitingImport(MovieStream& stream);

}  // namespace vexa
