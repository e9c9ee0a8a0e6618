#include "platform/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <vector>

#include "base/file_handles.h"

namespace vexa {

bool writePng(const PngImage& image, const std::string& path) {
    if (image.width <= 0 || image.height <= 0 || !image.row) return false;
    StdioFile file(std::fopen(path.c_str(), "wbe"));
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<uint8_t> row(static_cast<size_t>(image.width) * 4);
    // libpng reports failure by a long jump back here (the file and the row were made
    // before, so nothing is skipped).
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        file.close();
        std::remove(path.c_str());
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Fast over small: zlib's default level and the adaptive choice among all filters took
    // most of a one-frame run; one filter and the fastest level write files a little larger.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(png, Z_BEST_SPEED);
    png_write_info(png, info);
    for (int32_t y = 0; y < image.height; ++y) {
        if (!image.row(image.context, y, row.data())) png_error(png, "row");
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    bool closed = file.close();
    if (!closed) std::remove(path.c_str());
    return closed;
}

}  // namespace vexa
