/*
 * Reads clip-action lists in place without copying. clipActionRecords skips the 16-bit zero and
 * the mask union, whose width depends on the version. Each nextClipActionRecord call then reads
 * one record and advances `at` only when the whole record fits.
 */
#include "movie/clip_action_records.h"

namespace vexa {
namespace {

uint32_t littleUnsigned(const uint8_t* p, int bytes) {
    uint32_t value = 0;
    // Little-endian: bytes 0x34 0x12 with bytes = 2 give 0x1234.
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
    return value;
}

}  // namespace

ClipActionCursor clipActionRecords(const uint8_t* list, int32_t length, int version) {
    ClipActionCursor cursor;
    cursor.maskBytes = version >= 6 ? 4 : 2;
    // A version 6 list needs at least 6 bytes (2 + 4) before any record can follow.
    if (!list || length < 2 + cursor.maskBytes) return cursor;
    cursor.at = list + 2 + cursor.maskBytes;
    cursor.end = list + length;
    return cursor;
}

bool nextClipActionRecord(ClipActionCursor& cursor, ClipActionRecord& out) {
    const uint8_t* at = cursor.at;
    const int maskBytes = cursor.maskBytes;
    cursor.at = nullptr;  // unless a whole record is read below
    if (!at || cursor.end - at < maskBytes + 4) return false;
    const uint32_t mask = littleUnsigned(at, maskBytes);
    const uint32_t size = littleUnsigned(at + maskBytes, 4);
    const uint8_t* body = at + maskBytes + 4;
    // The size is compared in 64 bits against the bytes left after the header, so a huge count
    // cannot wrap the pointer.
    if (mask == 0 || size > static_cast<uint64_t>(cursor.end - body)) return false;
    const uint8_t* next = body + size;
    out.mask = mask;
    out.keyCode = 0;
    if (mask & kClipEventKeyPress) {
        // The key byte counts in size, so size 5 gives the key code plus 4 code bytes, and size 0
        // cannot hold the key.
        if (size == 0) return false;
        out.keyCode = *body++;
    }
    out.code = body;
    out.length = static_cast<uint32_t>(next - body);
    cursor.at = next;
    return true;
}

}  // namespace vexa
