/*
 * Packs values into a byte vector. Whole-byte writers and bit fields share one pending bit buffer,
 * and every byte-level write pads that buffer out first. Bit fields go most significant bit first,
 * and multi-byte integers go low byte first. The width helpers pick the smallest field for a
 * value, and writeMatrix uses them between two flushes.
 */
#include "base/bit_writer.h"

namespace vexa {

BitWriter& BitWriter::u8(uint32_t value) {
    flushBits();
    bytes_.push_back(static_cast<uint8_t>(value));
    return *this;
}

// Low byte first: u16(0x1234) writes 0x34, then 0x12.
BitWriter& BitWriter::u16(uint32_t value) { return u8(value).u8(value >> 8); }

BitWriter& BitWriter::u32(uint32_t value) { return u16(value).u16(value >> 16); }

BitWriter& BitWriter::bytes(const std::vector<uint8_t>& data) {
    flushBits();
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    return *this;
}

BitWriter& BitWriter::string(std::string_view text) {
    flushBits();
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    bytes_.push_back(0);
    return *this;
}

BitWriter& BitWriter::ub(uint32_t value, int n) {
    // Fields wider than 32 bits have zeros above the value.
    for (; n > 32; n -= 8) ub(0, 8);
    if (n <= 0) return *this;
    if (n < 32) value &= (1u << n) - 1;
    // At most 7 bits wait here, and n is at most 32 after the loop, so the 64-bit buffer never
    // holds more than 39 bits. For example, pending 101 followed by ub(11110, 5) gives 10111110,
    // which goes out as 0xBE.
    pending_ = (pending_ << n) | value;
    pendingCount_ += n;
    while (pendingCount_ >= 8) {
        pendingCount_ -= 8;
        bytes_.push_back(static_cast<uint8_t>(pending_ >> pendingCount_));
    }
    // Keeps only the bits not yet emitted, so later shifts cannot carry written ones back in.
    pending_ &= (uint64_t{1} << pendingCount_) - 1;
    return *this;
}

BitWriter& BitWriter::sb(int32_t value, int n) { return ub(static_cast<uint32_t>(value), n); }

BitWriter& BitWriter::flushBits() {
    if (pendingCount_ > 0) {
        // The leftover bits fill the top of the byte and zeros fill the rest: three pending bits
        // 101 become 0xA0.
        bytes_.push_back(static_cast<uint8_t>(pending_ << (8 - pendingCount_)));
        pending_ = 0;
        pendingCount_ = 0;
    }
    return *this;
}

std::vector<uint8_t> BitWriter::data() const {
    std::vector<uint8_t> out = bytes_;
    if (pendingCount_ > 0) out.push_back(static_cast<uint8_t>(pending_ << (8 - pendingCount_)));
    return out;
}

std::vector<uint8_t> BitWriter::take() {
    flushBits();
    std::vector<uint8_t> out;
    out.swap(bytes_);
    return out;
}

void BitWriter::clear() {
    bytes_.clear();
    pending_ = 0;
    pendingCount_ = 0;
}

int unsignedBitsFor(uint32_t value) {
    int bits = 0;
    while (bits < 32 && (value >> bits) != 0) bits++;
    return bits;
}

int signedBitsFor(int32_t value) {
    if (value == 0) return 0;
    // For a negative value the complement counts the magnitude bits, and one more bit holds the
    // sign: 5 needs 4 bits, -4 needs 3 and -1 needs 1.
    uint32_t magnitude = value < 0 ? ~static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    return unsignedBitsFor(magnitude) + 1;
}

int signedBitsFor(std::initializer_list<int32_t> values) {
    int bits = 0;
    for (int32_t v : values) {
        int needed = signedBitsFor(v);
        if (needed > bits) bits = needed;
    }
    return bits;
}

void writeMatrix(BitWriter& out, const Matrix& m) {
    out.flushBits();
    bool hasScale = m.a != kFixedOne || m.d != kFixedOne;
    out.ub(hasScale, 1);
    if (hasScale) {
        int bits = signedBitsFor({m.a, m.d});
        out.ub(static_cast<uint32_t>(bits), 5).fb(m.a, bits).fb(m.d, bits);
    }
    bool hasRotate = m.b != 0 || m.c != 0;
    out.ub(hasRotate, 1);
    if (hasRotate) {
        int bits = signedBitsFor({m.b, m.c});
        out.ub(static_cast<uint32_t>(bits), 5).fb(m.b, bits).fb(m.c, bits);
    }
    int bits = signedBitsFor({m.tx, m.ty});
    // The translation width is always written, even when it is 0, so an identity matrix is seven
    // zero bits padded to one zero byte.
    out.ub(static_cast<uint32_t>(bits), 5).sb(m.tx, bits).sb(m.ty, bits);
    out.flushBits();
}

}  // namespace vexa
