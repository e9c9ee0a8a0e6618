// Writes movie bytes: little-endian integers and bit fields packed most significant bit
// first, the mirror of the TagReader. A byte write first pads a partly filled byte with
// zero bits, so every record starts on a fresh byte as the reader expects. The growing
// byte vector may throw bad_alloc: writers run under whileMemoryLasts.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "base/geometry_types.h"

namespace vexa {

class BitWriter {
public:
    BitWriter& u8(uint32_t value);
    BitWriter& u16(uint32_t value);
    BitWriter& u32(uint32_t value);
    BitWriter& bytes(const std::vector<uint8_t>& data);
    // The text and its zero byte.
    BitWriter& string(std::string_view text);

    // The low n bits of value; n = 0 writes nothing.
    BitWriter& ub(uint32_t value, int n);
    BitWriter& sb(int32_t value, int n);
    BitWriter& fb(Fixed value, int n) { return sb(value, n); }
    // Pads the partly filled byte with zero bits.
    BitWriter& flushBits();

    // The bytes written so far, the partial byte included.
    std::vector<uint8_t> data() const;
    size_t size() const { return data().size(); }
    // Pads the partial byte and hands the bytes over, leaving the writer empty.
    std::vector<uint8_t> take();
    void clear();
    void reserve(size_t bytes) { bytes_.reserve(bytes); }

private:
    std::vector<uint8_t> bytes_;
    uint64_t pending_ = 0;   // bits not yet forming a whole byte
    int pendingCount_ = 0;
};

// Bits an UB field needs for value (0 for 0); bits an SB field needs (0 for 0).
int unsignedBitsFor(uint32_t value);
int signedBitsFor(int32_t value);
// The SB width that holds every one of the values.
int signedBitsFor(std::initializer_list<int32_t> values);

// A MATRIX record: scale and rotate parts only when they differ from the identity.
void writeMatrix(BitWriter& out, const Matrix& matrix);

}  // namespace vexa
