#include "platform/png_writer.h"

#include "platform/target_pixels.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace vexa {

namespace {

// Premultiplied blue, green, red, alpha to straight red, green, blue, alpha.
void unpremultiplyRow(const uint8_t* in, int32_t width, uint8_t* out) {
    for (int32_t x = 0; x < width; ++x, in += 4, out += 4) {
        uint32_t a = in[3];
        uint32_t b = in[0], g = in[1], r = in[2];
        if (a != 0 && a != 255) {
            r = (r * 255 + a / 2) / a;
            g = (g * 255 + a / 2) / a;
            b = (b * 255 + a / 2) / a;
        }
        out[0] = static_cast<uint8_t>(r > 255 ? 255 : r);
        out[1] = static_cast<uint8_t>(g > 255 ? 255 : g);
        out[2] = static_cast<uint8_t>(b > 255 ? 255 : b);
        out[3] = static_cast<uint8_t>(a);
    }
}

}  // namespace

bool writePng(const RenderTarget& target, const std::string& path) {
    if (!target.bits || target.width <= 0 || target.height <= 0) return false;
    bool thirtyTwo = target.format == kPixelFormat32 || target.format == kPixelFormat32Alternate;
    std::vector<uint32_t> expanded(static_cast<size_t>(target.width));
    if (!thirtyTwo && !expandTargetRow(target, 0, expanded.data())) return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(file);
        return false;
    }
    std::vector<uint8_t> row(static_cast<size_t>(target.width) * 4);
    // libpng reports failure by a long jump back here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        std::remove(path.c_str());
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(target.width), static_cast<png_uint_32>(target.height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < target.height; ++y) {
        const uint8_t* pixels = targetRow(target, y) + static_cast<size_t>(target.xOrigin) * 4;
        if (!thirtyTwo) {
            expandTargetRow(target, y, expanded.data());
            pixels = reinterpret_cast<const uint8_t*>(expanded.data());
        }
        unpremultiplyRow(pixels, target.width, row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    bool closed = std::fclose(file) == 0;
    if (!closed) std::remove(path.c_str());
    return closed;
}

}  // namespace vexa
