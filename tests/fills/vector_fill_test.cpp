/*
 * Checks that the vector paths give bit-for-bit the same results as the scalar ones: the 16-bit
 * span writers, texel composition, bilinear bitmap sampling, and whole scenes drawn both ways.
 * Inputs come from fixed-seed mt19937 generators that produce premultiplied colors, so any failure
 * repeats exactly. The tests that pick vector writers through pixelFormatProcs or the draw
 * settings skip when vectorUnitAvailable reports no unit; the composition and sampling comparisons
 * call both forms directly and always run.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "render/bitmap_sampling.h"
#include "render/dither.h"
#include "render/fill_procs.h"
#include "support/fill_scene.h"

namespace vexa::test {
namespace {

constexpr Fixed kOne = kFixedOne;

// Alpha is 0..255 and each color channel 0..a, so channels never exceed alpha; the braced
// initializer calls c() for blue, green, red in order, keeping the sequence fixed.
ChannelColor premultipliedColor(std::mt19937& random) {
    uint16_t a = static_cast<uint16_t>(random() % 256);
    auto c = [&] { return static_cast<uint16_t>(a ? random() % (a + 1) : 0); };
    return ChannelColor{c(), c(), c(), a};
}

uint32_t premultipliedTexel(std::mt19937& random) {
    ChannelColor c = premultipliedColor(random);
    // Packs blue into the low byte up to alpha in the top byte.
    return c.blue | (c.green << 8) | (c.red << 16) | (uint32_t(c.alpha) << 24);
}

TEST(VectorFills, SixteenBitWritersMatchTheScalarOnes) {
    if (!vectorUnitAvailable()) GTEST_SKIP() << "no vector unit in this build";
    std::mt19937 random(5);
    for (int32_t format : {kPixelFormat555, kPixelFormat565}) {
        const PixelFormatProcs* scalar = pixelFormatProcs(format, false);
        const PixelFormatProcs* vector = pixelFormatProcs(format, true);
        // The two writers must differ, or the comparison would test nothing.
        ASSERT_NE(scalar->writeSpan, vector->writeSpan);
        for (int32_t dither : {kDitherNone, kDitherOrdered}) {
            Surface a(format, 64, 4), b(format, 64, 4);
            a.target().ditherMode = b.target().ditherMode = dither;
            for (int32_t trial = 0; trial < 200; ++trial) {
                // x below 20 and count below 44 keep spans inside the 64-pixel row; count 0 is
                // included.
                int32_t x = static_cast<int32_t>(random() % 20), count = static_cast<int32_t>(random() % 44);
                int32_t y = static_cast<int32_t>(random() % 4);
                std::vector<ChannelColor> colors(static_cast<size_t>(count));
                for (ChannelColor& c : colors) {
                    c = premultipliedColor(random);
                    // About one color in sixteen gets a red outside 0..255, so both writers must
                    // treat out-of-range input the same.
                    if (random() % 16 == 0) c.red = static_cast<uint16_t>(random());  // out of range
                }
                scalar->writeSpan(a.target(), y, x, count, colors.data());
                vector->writeSpan(b.target(), y, x, count, colors.data());
                // Comparing all four rows after every trial also catches writes outside the span;
                // both surfaces accumulate the same history.
                ASSERT_EQ(std::memcmp(a.target().bits, b.target().bits, static_cast<size_t>(a.target().rowBytes) * 4), 0)
                    << format << " dither " << dither << " trial " << trial;
            }
        }
    }
}

TEST(VectorFills, TexelCompositionMatchesTheScalarForm) {
    std::mt19937 random(8);
    for (bool opaque : {false, true}) {
        // 0 covers empty input, 1, 2 and 7 uneven lengths, 256 a long run.
        for (int32_t n : {0, 1, 2, 7, 256}) {
            std::vector<uint32_t> texels(static_cast<size_t>(n));
            std::vector<ChannelColor> a(static_cast<size_t>(n));
            for (int32_t i = 0; i < n; ++i) {
                texels[static_cast<size_t>(i)] = opaque ? premultipliedTexel(random) | 0xFF000000u : premultipliedTexel(random);
                a[static_cast<size_t>(i)] = premultipliedColor(random);
            }
            // Both forms start from the same destination colors.
            std::vector<ChannelColor> b = a;
            composeTexelsScalar(texels.data(), n, opaque, a.data());
            composeTexelsVector(texels.data(), n, opaque, b.data());
            ASSERT_EQ(a, b) << n << " " << opaque;
        }
    }
}

TEST(VectorFills, BilinearRunsMatchTheScalarSampler) {
    std::mt19937 random(13);
    TestBitmap bitmap;
    std::vector<uint32_t> texels;
    for (int32_t i = 0; i < 13 * 9; ++i) texels.push_back(premultipliedTexel(random));
    fillBitmap32(bitmap, 13, 9, texels, true);
    Paint paint;
    paint.texels.pixels = bitmap.bitmap.pixels;
    paint.texels.rowBytes = bitmap.bitmap.rowBytes;
    paint.texels.width = 13;
    paint.texels.height = 9;
    paint.texels.format = kBitmap32;
    for (bool clamp : {false, true}) {
        for (int32_t trial = 0; trial < 300; ++trial) {
            // u and v are 16.16 positions within 20 pixels either side of 0, so many samples fall
            // outside the 13x9 bitmap; du and dv step up to 1.5 pixels.
            int64_t u = static_cast<int64_t>(random() % (40 << 16)) - (20 << 16);
            int64_t v = static_cast<int64_t>(random() % (40 << 16)) - (20 << 16);
            int32_t du = static_cast<int32_t>(random() % (3 << 16)) - (3 << 15);
            int32_t dv = static_cast<int32_t>(random() % (3 << 16)) - (3 << 15);
            int32_t n = static_cast<int32_t>(random() % 70);
            std::vector<uint32_t> a(static_cast<size_t>(n)), b(static_cast<size_t>(n));
            sampleSpan(BitmapSampling{&paint.texels, true, clamp, false}, u, v, du, dv, n, a.data());
            // Only the last BitmapSampling flag differs between the two runs.
            sampleSpan(BitmapSampling{&paint.texels, true, clamp, true}, u, v, du, dv, n, b.data());
            ASSERT_EQ(a, b) << "clamp " << clamp << " trial " << trial;
            // Each span result must equal a single sample at u + i * du, v + i * dv, so stepping
            // adds no drift.
            for (int32_t i = 0; i < n; ++i) {
                ASSERT_EQ(a[static_cast<size_t>(i)],
                          sampleTexel(BitmapSampling{&paint.texels, true, clamp, false}, u + int64_t(i) * du, v + int64_t(i) * dv))
                    << i;
            }
        }
    }
}

TEST(VectorFills, ScenesOfFillsDrawTheSamePixelsWithAndWithoutIt) {
    if (!vectorUnitAvailable()) GTEST_SKIP() << "no vector unit in this build";
    std::mt19937 random(21);
    TestBitmap photo, glass;
    std::vector<uint32_t> opaque, clear;
    for (int32_t i = 0; i < 32 * 24; ++i) {
        opaque.push_back(premultipliedTexel(random) | 0xFF000000u);
        clear.push_back(premultipliedTexel(random));
    }
    fillBitmap32(photo, 32, 24, opaque, false);
    fillBitmap32(glass, 32, 24, clear, true);
    for (int32_t format : {kPixelFormat555, kPixelFormat565, kPixelFormat32}) {
        for (int32_t m : {1, 2, 4}) {
            FillScene scene;
            scene.shelf.bitmaps[1] = &photo.bitmap;
            scene.shelf.bitmaps[2] = &glass.bitmap;
            scene.rectangle(0, 0, 200, 150, bitmapFill(1, fillMatrix(5 * kOne / 2, 33, 7, 3), 0x40), m);
            scene.rectangle(20, 10, 180, 140, bitmapFill(2, fillMatrix(3 * kOne, -12, 20, 10), 0x41), m);
            // A skewed gradient with translucent stops and a translucent solid drawn over two
            // bitmap fills, one opaque and one with alpha.
            scene.rectangle(50, 30, 170, 100, gradientFill(0x12, Matrix{300, 100, -100, 300, 110, 65},
                                                           {{0, packRGBA(255, 0, 0, 200)}, {255, packRGBA(0, 0, 255, 40)}}), m);
            scene.rectangle(10, 100, 190, 120, solidFill(packRGBA(0, 128, 0, 90)), m);
            DrawSettings settings;
            settings.m = m;
            settings.smoothBitmaps = true;
            settings.ditherMode = kDitherOrdered;
            Surface a(format, 200, 150), b(format, 200, 150);
            // Only vectorUnit changes between the two draws; smoothing and ordered dither stay on
            // for both.
            settings.vectorUnit = false;
            draw(a, scene, settings);
            settings.vectorUnit = true;
            draw(b, scene, settings);
            // All 150 rows, padding included, must match byte for byte.
            size_t bytes = static_cast<size_t>(a.target().rowBytes) * 150;
            ASSERT_EQ(std::memcmp(a.target().bits, b.target().bits, bytes), 0) << "format " << format << " m " << m;
        }
    }
}

}  // namespace
}  // namespace vexa::test
