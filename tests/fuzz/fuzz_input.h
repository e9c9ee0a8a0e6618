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

}  // namespace vexa::test
