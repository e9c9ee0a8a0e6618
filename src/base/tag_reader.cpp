/*
 * Reads little-endian integers, most-significant-bit-first bit fields, the packed records built
 * from them, zero-terminated strings and tag headers from bytes it does not own. Byte reads past
 * either end yield zero but still move pos. Bit reads share one byte buffer, and each record
 * clears it first so it begins on a byte boundary. nextTagHeader either leaves pos at a complete
 * tag body or restores pos so the call can be repeated once more bytes arrive.
 */
#include "base/tag_reader.h"

namespace vexa {

uint8_t TagReader::readU8() {
    uint8_t value = inside(pos) ? data[pos] : 0;
    // Stopping at kNoLimit keeps pos from wrapping negative.
    if (pos < kNoLimit) pos++;  // saturates instead of overflowing
    return value;
}

void TagReader::skip(int32_t count) {
    // The sum is taken in 64 bits so the clamp sees the real result.
    int64_t moved = int64_t{pos} + count;
    pos = moved > kNoLimit ? kNoLimit : moved < -kNoLimit ? -kNoLimit : static_cast<int32_t>(moved);
}

uint16_t TagReader::readU16() {
    uint32_t lo = readU8();
    uint32_t hi = readU8();
    // The bytes 0x34 then 0x12 give 0x1234.
    return static_cast<uint16_t>(lo | (hi << 8));
}

uint32_t TagReader::readU32() {
    uint32_t b0 = readU8(), b1 = readU8(), b2 = readU8(), b3 = readU8();
    return b0 | (b1 << 8) | (b2 << 16) | (b3 << 24);
}

uint32_t TagReader::readUB(int32_t n) {
    if (n <= 0) return 0;
    uint64_t value = 0;
    int32_t needed = n > 32 ? 32 : n;
    while (needed > 0) {
        // A new byte is fetched only when the buffer is empty, so leftover bits carry into the
        // next field until resetBits.
        if (bitCount == 0) {
            bitBuffer = readU8();
            bitCount = 8;
        }
        int32_t take = needed < bitCount ? needed : bitCount;
        // For example, buffer 0xB0 holding 8 bits with n = 3 takes the top bits 101 = 5 and leaves
        // 5 bits.
        uint32_t bits = (bitBuffer >> (bitCount - take)) & ((1u << take) - 1);
        // The 64-bit accumulator keeps the shift defined once 32 bits have been gathered.
        value = (value << take) | bits;
        bitCount -= take;
        needed -= take;
    }
    return static_cast<uint32_t>(value);
}

int32_t TagReader::readSB(int32_t n) {
    if (n <= 0) return 0;
    uint32_t value = readUB(n);
    // Sign-extends from bit n-1: with n = 4, the bits 1100 give -4. At n = 32 the value already
    // carries its sign.
    if (n < 32 && (value & (1u << (n - 1)))) value |= ~0u << n;
    return static_cast<int32_t>(value);
}

Rect TagReader::readRect() {
    resetBits();
    // One 5-bit width serves all four fields; a width of 0 gives four zeros.
    int32_t bits = static_cast<int32_t>(readUB(5));
    Rect r;
    r.xmin = readSB(bits);
    r.xmax = readSB(bits);
    r.ymin = readSB(bits);
    r.ymax = readSB(bits);
    return r;
}

Matrix TagReader::readMatrix() {
    resetBits();
    Matrix m;
    // The scale and rotate pairs are optional, and fields that are absent keep Matrix's defaults;
    // the translation is always present.
    if (readUB(1)) {
        int32_t bits = static_cast<int32_t>(readUB(5));
        m.a = readFB(bits);
        m.d = readFB(bits);
    }
    if (readUB(1)) {
        int32_t bits = static_cast<int32_t>(readUB(5));
        m.b = readFB(bits);
        m.c = readFB(bits);
    }
    int32_t bits = static_cast<int32_t>(readUB(5));
    m.tx = readSB(bits);
    m.ty = readSB(bits);
    return m;
}

namespace {

ColorTransform readTransform(TagReader& r, bool withAlpha) {
    r.resetBits();
    ColorTransform cx;
    // The add flag comes first in the bits, but the multiply values are read before the add
    // values.
    bool hasAdd = r.readUB(1) != 0;
    bool hasMultiply = r.readUB(1) != 0;
    int32_t bits = static_cast<int32_t>(r.readUB(4));
    if (hasMultiply) {
        cx.rMul = static_cast<int16_t>(r.readSB(bits));
        cx.gMul = static_cast<int16_t>(r.readSB(bits));
        cx.bMul = static_cast<int16_t>(r.readSB(bits));
        if (withAlpha) cx.aMul = static_cast<int16_t>(r.readSB(bits));
    }
    if (hasAdd) {
        cx.rAdd = static_cast<int16_t>(r.readSB(bits));
        cx.gAdd = static_cast<int16_t>(r.readSB(bits));
        cx.bAdd = static_cast<int16_t>(r.readSB(bits));
        if (withAlpha) cx.aAdd = static_cast<int16_t>(r.readSB(bits));
    }
    cx.flags = (hasMultiply ? kCxformHasMultiply : 0) | (hasAdd ? kCxformHasAdd : 0);
    return cx;
}

}  // namespace

ColorTransform TagReader::readCxform() { return readTransform(*this, false); }
ColorTransform TagReader::readCxformWithAlpha() { return readTransform(*this, true); }

ChannelColor TagReader::readRGB() {
    ChannelColor c;
    c.red = readU8();
    c.green = readU8();
    c.blue = readU8();
    // The value is opaque because the RGB record has no alpha byte.
    c.alpha = 255;
    return c;
}

ChannelColor TagReader::readRGBA() {
    ChannelColor c = readRGB();
    c.alpha = readU8();
    return c;
}

PackedRGBA TagReader::readPackedRGB() {
    uint32_t r = readU8(), g = readU8(), b = readU8();
    return packRGBA(r, g, b, 255);
}

PackedRGBA TagReader::readPackedRGBA() {
    uint32_t r = readU8(), g = readU8(), b = readU8(), a = readU8();
    return packRGBA(r, g, b, a);
}

std::string_view TagReader::stringInPlace() {
    if (!inside(pos)) {
        // An out-of-range position yields an empty view and still advances one byte.
        if (pos < kNoLimit) pos++;
        return {};
    }
    int32_t start = pos;
    while (pos < size && data[pos] != 0) pos++;
    // The view points into data and is valid only while those bytes live.
    std::string_view text(reinterpret_cast<const char*>(data + start), static_cast<size_t>(pos - start));
    // When no zero byte was found before size, this moves pos one past size.
    if (pos < kNoLimit) pos++;  // past the zero byte
    return text;
}

void TagReader::skipString() { stringInPlace(); }

std::string TagReader::copyString() { return std::string(stringInPlace()); }

std::optional<std::string_view> TagReader::stringInPlaceLimited() {
    if (pos < 0 || pos > limit) return std::nullopt;
    int32_t end = limit < size ? limit : size;
    // A pos equal to limit is accepted and gives empty text rather than nothing.
    if (pos >= end) return std::string_view();  // nothing readable before the limit
    int32_t start = pos;
    while (pos < end && data[pos] != 0) pos++;
    std::string_view text(reinterpret_cast<const char*>(data + start), static_cast<size_t>(pos - start));
    // Text cut off at the limit leaves pos at the limit, not beyond it.
    if (pos < end) pos++;  // past the zero byte
    return text;
}

std::optional<std::string> TagReader::copyStringLimited() {
    auto text = stringInPlaceLimited();
    if (!text) return std::nullopt;
    return std::string(*text);
}

int32_t TagReader::nextTagHeader(int32_t available) {
    if (pos < 0 || (limit != kNoLimit && pos > limit)) return kTagEnd;
    tagStart = pos;
    if (available > size) available = size;
    if (static_cast<int64_t>(pos) + 2 > available) return kTagNotYet;
    // The low 6 bits are the length and the rest is the code: 0x0043 gives length 3 and code 1.
    uint32_t codeAndLength = readU16();
    int64_t length = codeAndLength & 0x3F;
    // The value 0x3F marks a 32-bit length following the short header.
    if (length == 0x3F) {
        if (static_cast<int64_t>(pos) + 4 > available) {
            pos = tagStart;
            return kTagNotYet;
        }
        uint32_t longLength = readU32();
        if (longLength & 0x80000000u) {
            pos = tagStart;
            return kTagEnd;
        }
        length = longLength;
    }
    int64_t end = static_cast<int64_t>(pos) + length;
    // This is checked before availability, so a tag crossing limit ends the walk instead of
    // waiting for more bytes.
    if (limit != kNoLimit && end > limit) {
        pos = tagStart;
        return kTagEnd;
    }
    if (end > available) {
        pos = tagStart;
        return kTagNotYet;
    }
    tagEnd = static_cast<int32_t>(end);
    tagCode = static_cast<int32_t>(codeAndLength >> 6);
    return tagCode;
}

}  // namespace vexa
