// Writes an image to a PNG file, row by row from its source, as straight (not
// premultiplied) 8-bit red, green, blue, alpha.
#pragma once

#include <cstdint>
#include <string>

namespace vexa {

struct PngImage {
    int32_t width = 0;
    int32_t height = 0;
    // Fills out (4 × width bytes) with row y; false stops the write as a failure.
    bool (*row)(const void* context, int32_t y, uint8_t* out) = nullptr;
    const void* context = nullptr;
};

// False when the image is empty, a row cannot be had or the file cannot be written; a
// file left half written is removed.
bool writePng(const PngImage& image, const std::string& path);

}  // namespace vexa
