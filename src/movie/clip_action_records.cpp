#include "movie/clip_action_records.h"

namespace vexa {
namespace {

uint32_t littleU32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace

bool nextClipActionRecord(const uint8_t*& at, const uint8_t* end, ClipActionRecord& out) {
    if (!at || end - at < 8) return false;
    uint32_t mask = littleU32(at);
    uint32_t size = littleU32(at + 4);
    if (mask == 0 || size > static_cast<uint64_t>(end - at - 8)) return false;
    const uint8_t* body = at + 8;
    const uint8_t* next = body + size;
    out.mask = mask;
    out.keyCode = 0;
    if (mask & kClipEventKeyPress) {
        if (size == 0) return false;
        out.keyCode = *body++;
    }
    out.code = body;
    out.length = static_cast<uint32_t>(next - body);
    at = next;
    return true;
}

}  // namespace vexa
