// The clip-action record list of a placement: the header, masks of both widths, key
// codes, blocks, and lists that end early or claim more bytes than they have.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "movie/clip_action_records.h"

namespace vexa {
namespace {

// Builds a clip-action list in little-endian order. maskBytes is 2 for version 5 lists and 4 from
// version 6.
struct ListWriter {
    int maskBytes;
    std::vector<uint8_t> bytes;
    // Writes the low byte first: little(0x3, 2) appends 03 00.
    ListWriter& little(uint32_t v, int count) {
        for (int i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    // A header is two zero bytes, then the mask of all events used in the list.
    ListWriter& header(uint32_t allMasks) { return little(0, 2).little(allMasks, maskBytes); }
    ListWriter& mask(uint32_t m) { return little(m, maskBytes); }
    ListWriter& size(uint32_t s) { return little(s, 4); }
    ListWriter& raw(std::initializer_list<uint8_t> b) {
        bytes.insert(bytes.end(), b);
        return *this;
    }
};

// The masks, key codes and block lengths read from the list.
std::vector<uint32_t> readAll(const std::vector<uint8_t>& list, int version) {
    std::vector<uint32_t> seen;
    ClipActionCursor records = clipActionRecords(list.data(), static_cast<int32_t>(list.size()), version);
    ClipActionRecord record;
    while (nextClipActionRecord(records, record)) {
        seen.push_back(record.mask);
        seen.push_back(record.keyCode);
        seen.push_back(record.length);
        EXPECT_GE(record.code, list.data());
        EXPECT_LE(record.code + record.length, list.data() + list.size());
    }
    return seen;
}

TEST(ClipActionRecords, MasksAreSixteenBitsUpToVersionFiveAndThirtyTwoFromVersionSix) {
    for (int version : {5, 6}) {
        SCOPED_TRACE(version);
        // Version 5 has no key-press event, so its list holds only the first record.
        const uint32_t keyPress = version >= 6 ? kClipEventKeyPress : 0;
        ListWriter list{version >= 6 ? 4 : 2};
        list.header(0x3 | keyPress);
        list.mask(0x3).size(2).raw({0x07, 0x00});  // stop, end
        // The key code byte 65 comes before the actions, so the declared size is 3 while the
        // length read back is 2.
        if (keyPress) list.mask(keyPress).size(3).raw({65, 0x06, 0x00});  // key A: play, end
        // A zero mask ends the list, so the record after it must not appear in the result.
        list.mask(0);
        list.mask(0x4).size(0);  // after the end: not read
        std::vector<uint32_t> expected{0x3, 0, 2};
        if (keyPress) expected.insert(expected.end(), {kClipEventKeyPress, 65, 2});
        EXPECT_EQ(readAll(list.bytes, version), expected);
    }
}

TEST(ClipActionRecords, BrokenListsStopWithoutReadingPastTheEnd) {
    struct Case {
        const char* name;
        std::vector<uint8_t> list;
        std::vector<uint32_t> expected;
    };
    // "half a header" has 4 of the 6 header bytes. A size of 50 with 1 byte left yields nothing. A
    // key press with size 0 has no room for its code. Without an end mask, the complete record is
    // still returned. Trailing 02 00 is half a four-byte mask, so reading stops after the first
    // record.
    const std::vector<Case> cases = {
        {"empty", {}, {}},
        {"half a header", {0, 0, 1, 0}, {}},
        {"header only", ListWriter{4}.header(1).bytes, {}},
        {"size past the end", ListWriter{4}.header(1).mask(1).size(50).raw({0}).bytes, {}},
        {"key press without its code", ListWriter{4}.header(kClipEventKeyPress).mask(kClipEventKeyPress).size(0).bytes,
         {}},
        {"no end mask", ListWriter{4}.header(2).mask(2).size(1).raw({0}).bytes, {0x2, 0, 1}},
        {"half a record after one", ListWriter{4}.header(2).mask(2).size(1).raw({0, 2, 0}).bytes, {0x2, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readAll(c.list, 6), c.expected);
    }
}

}  // namespace
}  // namespace vexa
