// A PNG the player wrote, read back for pixel checks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vexa::test {

struct PngPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;  // straight red, green, blue, alpha bytes, rows top down
    bool read(const std::string& path);
    // 0xRRGGBB of the pixel; 0xFF000000 | alpha when it is not opaque or lies outside.
    uint32_t at(int32_t x, int32_t y) const;
};

}  // namespace vexa::test
