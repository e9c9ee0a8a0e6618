/*
 * Implements the bit writer. Byte writes go straight to a byte buffer, while ub and sb pack bits
 * most significant first into a pending byte. Every byte-level write first flushes a partial byte,
 * padding its low bits with zeros, so bytes written after bit fields start aligned. data returns a
 * padded copy and leaves the pending bits in place. The width helpers give the fewest bits a ub or
 * sb field needs.
 */
#include "support/bit_writer.h"

namespace vexa::test {

BitWriter& BitWriter::u8(uint32_t value) {
    flushBits();
    bytes_.push_back(static_cast<uint8_t>(value));
    return *this;
}

// Values are little-endian: u16(0x1234) gives 34 12.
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
    for (int bit = n - 1; bit >= 0; --bit) {
        // Bit positions 32 and above read as zero, so a field wider than 32 bits is zero-extended.
        pending_ = (pending_ << 1) | (bit < 32 ? (value >> bit) & 1 : 0);
        if (++pendingCount_ == 8) {
            bytes_.push_back(static_cast<uint8_t>(pending_));
            pending_ = 0;
            pendingCount_ = 0;
        }
    }
    return *this;
}

BitWriter& BitWriter::sb(int32_t value, int n) { return ub(static_cast<uint32_t>(value), n); }

BitWriter& BitWriter::flushBits() {
    if (pendingCount_ > 0) {
        // A partial byte is shifted up so its bits sit at the top: three pending bits 101 become
        // 10100000.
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

int unsignedBitsFor(uint32_t value) {
    int bits = 0;
    while (bits < 32 && (value >> bits) != 0) bits++;
    return bits;
}

int signedBitsFor(int32_t value) {
    if (value == 0) return 0;
    // For negatives the complement gives the magnitude past the sign: -4 becomes 3, which needs 2
    // bits, plus a sign bit for 3 in all.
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

}  // namespace vexa::test
