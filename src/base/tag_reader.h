// A plain cursor over movie bytes: integers, bit fields, the packed records (RECT,
// MATRIX, CXFORM, colors), strings and the tag-header fetch. It does not own the bytes.
// Reads never leave [0, size): a read past the end yields zeros and still advances pos,
// so a consumer that walks past its tag sees pos beyond tagEnd.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/geometry_types.h"

namespace vexa {

constexpr int32_t kNoLimit = 0x7FFFFFFF;

// Results of nextTagHeader besides a tag code.
constexpr int32_t kTagNotYet = -1;
constexpr int32_t kTagEnd = -2;

struct TagReader {
    const uint8_t* data = nullptr;
    int32_t size = 0;          // bytes at data that may be read
    int32_t pos = 0;
    uint32_t bitBuffer = 0;
    int32_t bitCount = 0;
    int32_t tagStart = 0;
    int32_t tagEnd = 0;
    int32_t tagCode = 0;
    int32_t version = 0;
    int32_t limit = kNoLimit;

    TagReader() = default;
    TagReader(const uint8_t* bytes, int32_t byteCount, int32_t movieVersion = 0, int32_t position = 0)
        : data(bytes), size(byteCount), pos(position), version(movieVersion) {}

    // Whole bytes, little-endian.
    uint8_t readU8();
    uint16_t readU16();
    uint32_t readU32();
    int8_t readS8() { return static_cast<int8_t>(readU8()); }
    int16_t readS16() { return static_cast<int16_t>(readU16()); }
    int32_t readS32() { return static_cast<int32_t>(readU32()); }
    // Moves pos; saturates at the ends of the int32 range.
    void skip(int32_t count);

    // Bit fields, most significant bit first. n < 0 gives 0 and consumes nothing.
    void resetBits() { bitCount = 0; }
    uint32_t readUB(int32_t n);
    int32_t readSB(int32_t n);
    Fixed readFB(int32_t n) { return readSB(n); }

    // Records; each starts on a fresh byte.
    Rect readRect();
    Matrix readMatrix();
    ColorTransform readCxform();
    ColorTransform readCxformWithAlpha();
    ChannelColor readRGB();
    ChannelColor readRGBA();
    PackedRGBA readPackedRGB();
    PackedRGBA readPackedRGBA();

    // Strings: the text up to the next zero byte (or the end of the bytes); pos moves
    // past the zero.
    void skipString();
    std::string_view stringInPlace();
    std::string copyString();
    // Limit-aware forms: nothing when pos is negative or past limit; otherwise the text
    // up to the zero byte or to limit, whichever comes first.
    std::optional<std::string_view> stringInPlaceLimited();
    std::optional<std::string> copyStringLimited();

    // The next tag header given how many bytes are present: the tag code with tagStart,
    // tagEnd and tagCode set and pos at the body; kTagNotYet with pos unchanged when the
    // header or body has not fully arrived; kTagEnd when no tag can be read here (pos out
    // of range, a negative long length, or a body reaching past limit).
    int32_t nextTagHeader(int32_t available);

    int32_t bytesLeftInTag() const { return tagEnd - pos; }
    bool inside(int32_t offset) const { return offset >= 0 && offset < size; }
};

}  // namespace vexa
