/*
 * Loads a PNG through libpng's simplified API into 8-bit straight RGBA rows and answers per-pixel
 * queries as packed colors for comparisons.
 */
#include "support/png_picture.h"

#include <png.h>

namespace vexa::test {

bool PngPicture::read(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // If reading fails, width and height keep their old values.
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return false;
    width = static_cast<int32_t>(image.width);
    height = static_cast<int32_t>(image.height);
    return true;
}

uint32_t PngPicture::at(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0xFF000000u;
    const uint8_t* p = rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
    // Opaque pixels pack as 0xRRGGBB with a zero top byte. Other pixels return 0xFF000000 with the
    // alpha in the low byte, so they never equal an opaque color. For example, alpha 128 gives
    // 0xFF000080.
    return p[3] == 255 ? (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2] : 0xFF000000u | p[3];
}

}  // namespace vexa::test
