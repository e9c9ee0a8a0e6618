// The fuzz targets' reader of their input bytes: past the end every read gives zeros.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vexa::test {

struct FuzzInput {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool more() const { return at < size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    // Low byte first.
    uint16_t word() {
        uint32_t low = byte();
        return static_cast<uint16_t>(low | (uint32_t{byte()} << 8));
    }
    int32_t signedWord() { return static_cast<int16_t>(word()); }
    // Up to n bytes, fewer when the input ends.
    std::vector<uint8_t> bytes(size_t n) {
        std::vector<uint8_t> out;
        while (n-- > 0 && at < size) out.push_back(data[at++]);
        return out;
    }
};

// A seed input of size bytes from a fixed generator, different for each index.
inline void pseudoRandomBytes(std::vector<uint8_t>& out, size_t size, unsigned index) {
    out.assign(size, 0);
    uint32_t state = 0x9E3779B9u * (index + 1);
    for (uint8_t& b : out) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(state >> 24);
    }
}

}  // namespace vexa::test
