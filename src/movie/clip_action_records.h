// The clip-action records a placement carries, as stored movies hold them: a 16-bit zero,
// the union of all the record masks, then the records, each an event mask, the 32-bit
// byte count of the rest of the record, an 8-bit key code when the key-press bit is set
// (counted in the byte count), then the action block. A zero mask ends the list. Masks are
// 16 bits wide in movies of version 5 and below and 32 bits wide from version 6.
#pragma once

#include <cstdint>

namespace vexa {

constexpr uint32_t kClipEventKeyPress = 0x20000;

struct ClipActionRecord {
    uint32_t mask = 0;
    uint8_t keyCode = 0;
    const uint8_t* code = nullptr;  // the action block
    uint32_t length = 0;
};

// A walk over one list; `at` is null once the list has ended or turned out broken.
struct ClipActionCursor {
    const uint8_t* at = nullptr;
    const uint8_t* end = nullptr;
    int maskBytes = 4;
};

// The cursor at the first record of the list of `length` bytes at `list`, written by a
// movie of `version` (the header's union of masks is not needed: each record has its own);
// a list too short for its header has no records.
ClipActionCursor clipActionRecords(const uint8_t* list, int32_t length, int version);
// Reads the next record; false at the end of the list or when a record does not fit.
bool nextClipActionRecord(ClipActionCursor& cursor, ClipActionRecord& out);

}  // namespace vexa
