/*
 * Writes small canvases with writePng and reads them back through libpng's simplified API. This
 * checks that premultiplied pixels come out as straight RGBA, and that unsupported formats or
 * unwritable paths fail without leaving a file.
 */
#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <vector>

#include "render/target_png.h"
#include "render/render_fixture.h"
#include "support/temp_dir.h"

namespace vexa::test {
namespace {

// Reads an RGBA PNG back as bytes red, green, blue, alpha per pixel.
std::vector<uint8_t> readPng(const std::string& path, uint32_t& width, uint32_t& height) {
    // The png_image must be zeroed and versioned before begin_read. Any libpng failure returns an
    // empty vector and leaves width and height unchanged.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    width = image.width;
    height = image.height;
    return pixels;
}

TEST(PngWriter, WritesStraightColorsThatReadBack) {
    TempDir dir;
    Canvas canvas(3, 2, pixel(0, 0, 0, 0));
    canvas.pixels[0] = pixel(255, 128, 0);           // opaque orange
    canvas.pixels[1] = pixel(64, 0, 32, 128);        // premultiplied at half alpha
    canvas.pixels[5] = pixel(1, 2, 3, 255);
    std::string path = dir.file("out.png");
    ASSERT_TRUE(writePng(canvas.target, path));
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba = readPng(path, width, height);
    ASSERT_EQ(width, 3u);
    ASSERT_EQ(height, 2u);
    // The half-alpha pixel is un-premultiplied: 64 * 255 / 128 is about 128, and 32 gives 64.
    // Opaque pixels pass through, and transparent ones read as all zero.
    const uint8_t expected[] = {255, 128, 0, 255, 128, 0, 64, 128, 0, 0, 0, 0,
                                0,   0,   0, 0,   0,   0, 0,  0,   1, 2, 3, 255};
    ASSERT_EQ(rgba.size(), sizeof(expected));
    for (size_t i = 0; i < rgba.size(); ++i) EXPECT_EQ(rgba[i], expected[i]) << i;
}

TEST(PngWriter, RefusesOtherFormatsAndUnwritablePaths) {
    Canvas canvas(2, 2);
    EXPECT_FALSE(writePng(canvas.target, "/nonexistent-directory/x.png"));
    RenderTarget palette = canvas.target;
    palette.format = 3;
    TempDir dir;
    EXPECT_FALSE(writePng(palette, dir.file("p.png")));
    // A refused format must not create the file, so fopen returns null.
    EXPECT_FALSE(std::fopen(dir.file("p.png").c_str(), "rb"));
}

}  // namespace
}  // namespace vexa::test
