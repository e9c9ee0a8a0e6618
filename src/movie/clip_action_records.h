// The clip-action records a placement carries: one after the other, each a 32-bit event
// mask, the 32-bit byte count of the rest of the record, for the key-press event an
// 8-bit key code, then the action block. A zero mask ends the list.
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

// Reads the record at `at` (stepping past it); false at the end of the list or when a
// record does not fit before end.
bool nextClipActionRecord(const uint8_t*& at, const uint8_t* end, ClipActionRecord& out);

}  // namespace vexa
