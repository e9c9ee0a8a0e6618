/*
 * Checks that a scene of overlapping solid, bitmap and gradient fills drawn straight into each
 * pixel format matches the same scene drawn at 32 bits and then written through that format's span
 * writer. MixedScene builds the scene once. expanded reads any target back as 32-bit words, and
 * reduced pushes the 32-bit reference through writeSpan before expanding it, so both sides of each
 * comparison share one read-back path. The other tests write each format to PNG and read it back
 * with libpng, and check how bottom-up row order and an x origin move the stored pixels.
 */
#include <gtest/gtest.h>

#include <png.h>

#include <cstdlib>
#include <set>

#include "render/target_png.h"
#include "render/target_pixels.h"
#include "support/fill_scene.h"
#include "support/temp_dir.h"

namespace vexa::test {
namespace {

// Shorthand for the fixed-point unit, so the bitmap scales below read as multiples of it.
constexpr Fixed kOne = kFixedOne;

// Opaque and transparent bitmaps, a gradient with a clear end and solids, overlapping.
struct MixedScene {
    // Members rather than locals because the shelf keeps pointers to their bitmaps, which must
    // stay valid as long as the scene.
    TestBitmap photo, glass;
    FillScene scene;
    MixedScene() {
        std::vector<uint32_t> texels, clear;
        // Each channel steps by a different multiple of i masked to 0..255, giving many distinct
        // texels; in clear every color channel is at most a (a/2, a, a/3), so the texels stay
        // premultiplied, e.g. i = 1 gives rgb(7, 3, 11) and argb(5, 2, 5, 1).
        for (int32_t i = 0; i < 16 * 16; ++i) {
            texels.push_back(rgb((i * 7) & 255, (i * 3) & 255, (i * 11) & 255));
            uint32_t a = (i * 5) & 255;
            clear.push_back(argb(a, a / 2, a, a / 3));
        }
        fillBitmap32(photo, 16, 16, texels, false);
        fillBitmap32(glass, 16, 16, clear, true);
        // Slots 1 and 2 are the ids that the two bitmapFill calls below refer to.
        scene.shelf.bitmaps[1] = &photo.bitmap;
        scene.shelf.bitmaps[2] = &glass.bitmap;
        scene.rectangle(0, 0, 40, 30, solidFill(packRGBA(0, 0, 255)), 1);
        scene.rectangle(4, 2, 70, 50, bitmapFill(1, fillMatrix(3 * kOne, 20, 4, 2), 0x40), 1);
        scene.rectangle(30, 20, 90, 60, bitmapFill(2, fillMatrix(2 * kOne, 0, 30, 20), 0x41), 1);
        scene.rectangle(0, 40, 96, 64, gradientFill(0x10, Matrix{400, 0, 0, 400, 48, 0},
                                                    {{0, packRGBA(255, 0, 0)}, {255, packRGBA(0, 255, 0, 0)}}), 1);
        scene.rectangle(60, 0, 96, 20, solidFill(packRGBA(0, 0, 0, 100)), 1);
    }
};

// Fills a width * height buffer row after row through expandTargetRow; the size_t casts keep the
// product and row offsets out of int32_t range.
std::vector<uint32_t> expanded(const RenderTarget& target) {
    std::vector<uint32_t> out(static_cast<size_t>(target.width) * target.height);
    for (int32_t y = 0; y < target.height; ++y) expandTargetRow(target, y, out.data() + static_cast<size_t>(y) * target.width);
    return out;
}

// The 32-bit picture written into a target of the format (no dither) and read back.
std::vector<uint32_t> reduced(const Surface& reference, int32_t format) {
    // Sized like the reference; false selects the scalar writer, the one the vector tests compare
    // the vector writer against.
    Surface s(format, reference.bitmap.target().width, reference.bitmap.target().height);
    const PixelFormatProcs* procs = pixelFormatProcs(format, false);
    std::vector<ChannelColor> row(static_cast<size_t>(s.target().width));
    for (int32_t y = 0; y < s.target().height; ++y) {
        for (int32_t x = 0; x < s.target().width; ++x) {
            uint32_t p = reference.at(x, y);
            // The packed word is split from the low byte up: blue, green, red, then alpha from the
            // top byte, matching ChannelColor's field order.
            row[static_cast<size_t>(x)] = ChannelColor{static_cast<uint16_t>(p & 255), static_cast<uint16_t>((p >> 8) & 255),
                                                       static_cast<uint16_t>((p >> 16) & 255), static_cast<uint16_t>(p >> 24)};
        }
        // One call per row writes the whole width at once.
        procs->writeSpan(s.target(), y, 0, s.target().width, row.data());
    }
    return expanded(s.target());
}

TEST(EveryFormat, DrawsWhatTheThirtyTwoBitTargetShowsReducedToTheFormat) {
    MixedScene mixed;
    DrawSettings settings;
    // reduced writes without dither, so solids must not be dithered in the drawn targets either or
    // the two pictures could differ.
    settings.ditherSolids = false;
    Surface reference(kPixelFormat32, 96, 64);
    draw(reference, mixed.scene, settings);
    std::vector<uint32_t> picture = expanded(reference.target());
    // Guards that the scene really varies: more than 200 distinct values, so a match is not just
    // two flat fills agreeing.
    EXPECT_GT(std::set<uint32_t>(picture.begin(), picture.end()).size(), 200u);
    // Runs every format, the 32-bit one included, which must equal its own reduction.
    for (int32_t format = 0; format < kPixelFormatCount; ++format) {
        Surface s(format, 96, 64);
        draw(s, mixed.scene, settings);
        EXPECT_EQ(expanded(s.target()), reduced(reference, format)) << "format " << format;
        // With VEXA_TEST_PNG_DIR set the pictures are kept for looking at.
        const char* dir = std::getenv("VEXA_TEST_PNG_DIR");
        // Only a set, non-empty variable triggers the write, and its result is not checked here.
        if (dir && *dir) writePng(s.target(), std::string(dir) + "/every_format_" + std::to_string(format) + ".png");
    }
}

TEST(EveryFormat, PngHoldsTheExpandedPixels) {
    TempDir dir;
    for (int32_t format = 0; format < kPixelFormatCount; ++format) {
        FillScene scene;
        // Black on the middle pixel of a 3x1 target, leaving the default white background at both
        // ends.
        scene.rectangle(1, 0, 2, 1, solidFill(packRGBA(0, 0, 0)), 1);
        Surface s(format, 3, 1);
        draw(s, scene);
        std::string path = dir.file("f" + std::to_string(format) + ".png");
        ASSERT_TRUE(writePng(s.target(), path)) << format;
        // Zero-initialised with the version set, as libpng's simplified read API requires before
        // png_image_begin_read_from_file.
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
        // Asking for 8-bit RGBA whatever the file stores lets one expected byte list serve every
        // format.
        image.format = PNG_FORMAT_RGBA;
        // 3 * 1 pixels * 4 bytes = 12 bytes.
        std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr));
        // White, black, white, all at alpha 255.
        EXPECT_EQ(rgba, (std::vector<uint8_t>{255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255})) << format;
    }
}

TEST(EveryFormat, BottomUpTargetsAndOriginsShiftThePixels) {
    // One sub-byte, one 16-bit, the 24-bit and the 32-bit format, covering each way pixels are
    // laid out in a row.
    for (int32_t format : {kPixelFormat4Bit, kPixelFormat555, kPixelFormat24, kPixelFormat32}) {
        FillScene scene;
        scene.rectangle(0, 0, 1, 1, solidFill(packRGBA(0, 0, 0)), 1);
        Surface plain(format, 4, 2);
        draw(plain, scene);
        // Row 0 of a bottom-up target is the last row in memory.
        Surface flipped(format, 4, 2);
        // Set before drawing, so the draw maps logical row 0 to the last memory row.
        flipped.target().bottomUp = true;
        draw(flipped, scene);
        EXPECT_EQ(flipped.at(0, 0), rgb(0, 0, 0)) << format;
        EXPECT_EQ(flipped.at(0, 1), rgb(255, 255, 255)) << format;
        // Clearing the flag makes raw address memory rows directly: logical row 0 sits in memory
        // row 1 and must hold what plain stored at row 0.
        flipped.target().bottomUp = false;
        EXPECT_EQ(flipped.raw(0, 1), plain.raw(0, 0)) << format;
        // A target that starts two pixels into its bitmap.
        Surface shifted(format, 6, 2);
        // A 4-wide target at xOrigin 2 covers memory columns 2..5; width and origin are restored
        // afterwards so raw sees the whole bitmap.
        shifted.target().width = 4;
        shifted.target().xOrigin = 2;
        draw(shifted, scene);
        shifted.target().xOrigin = 0;
        shifted.target().width = 6;
        EXPECT_EQ(shifted.raw(2, 0), plain.raw(0, 0)) << format;
        // Column 0 lies before the origin and is left as allocated, which the check expects to be
        // 0.
        EXPECT_EQ(shifted.raw(0, 0), 0u) << format;
    }
}

}  // namespace
}  // namespace vexa::test
