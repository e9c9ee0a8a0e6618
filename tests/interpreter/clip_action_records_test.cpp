// The clip-action record list of a placement: masks, key codes, blocks, and lists that
// end early or claim more bytes than they have.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "movie/clip_action_records.h"

namespace vexa {
namespace {

void u32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The masks, key codes and block lengths read from the list.
std::vector<uint32_t> readAll(const std::vector<uint8_t>& list) {
    std::vector<uint32_t> seen;
    const uint8_t* at = list.data();
    ClipActionRecord record;
    while (nextClipActionRecord(at, list.data() + list.size(), record)) {
        seen.push_back(record.mask);
        seen.push_back(record.keyCode);
        seen.push_back(record.length);
        EXPECT_GE(record.code, list.data());
        EXPECT_LE(record.code + record.length, list.data() + list.size());
    }
    return seen;
}

TEST(ClipActionRecords, MasksKeyCodesAndBlocks) {
    std::vector<uint8_t> list;
    u32(list, 0x3);
    u32(list, 2);
    list.insert(list.end(), {0x07, 0x00});  // stop, end
    u32(list, kClipEventKeyPress);
    u32(list, 3);
    list.insert(list.end(), {65, 0x06, 0x00});  // key A: play, end
    u32(list, 0);
    u32(list, 0x4);  // after the end: not read
    u32(list, 0);
    EXPECT_EQ(readAll(list), (std::vector<uint32_t>{0x3, 0, 2, kClipEventKeyPress, 65, 2}));
}

TEST(ClipActionRecords, BrokenListsStopWithoutReadingPastTheEnd) {
    struct Case {
        const char* name;
        std::vector<uint8_t> list;
        std::vector<uint32_t> expected;
    };
    std::vector<uint8_t> tooLong;
    u32(tooLong, 0x1);
    u32(tooLong, 50);
    tooLong.push_back(0);
    std::vector<uint8_t> keyWithoutCode;
    u32(keyWithoutCode, kClipEventKeyPress);
    u32(keyWithoutCode, 0);
    std::vector<uint8_t> noEnd;
    u32(noEnd, 0x2);
    u32(noEnd, 1);
    noEnd.push_back(0);
    const std::vector<Case> cases = {
        {"empty", {}, {}},
        {"half a header", {1, 0, 0, 0, 5}, {}},
        {"size past the end", tooLong, {}},
        {"key press without its code", keyWithoutCode, {}},
        {"no end mask", noEnd, {0x2, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readAll(c.list), c.expected);
    }
}

}  // namespace
}  // namespace vexa
