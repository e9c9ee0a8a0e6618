/*
 * Tests gradient fills from the ramp up: rampOf copies a paint's stops and calls
 * buildGradientRamp, the index tests check how fixed-point gradient positions map onto ramp
 * entries, and the fill tests draw scenes whose pixelPerEntry matrix puts ramp entry x under pixel
 * column x, so drawn colors can be read as entries. Expected values are worked out in the comments
 * from the interpolation, premultiplication and blend formulas.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "render/fills.h"
#include "render/gradient_fills.h"
#include "support/fill_scene.h"

namespace vexa::test {
namespace {

// Byte k of a packed pixel: 0 is blue, 1 green, 2 red, 3 alpha.
uint32_t channel(uint32_t c, int k) { return (c >> (8 * k)) & 0xFF; }

// stopCount keeps the full count even above eight, while only the first eight ratios and colors
// are copied, so the Paint arrays are never overrun.
std::vector<uint32_t> rampOf(std::vector<GradientStop> stops) {
    Paint p;
    p.stopCount = static_cast<int32_t>(stops.size());
    for (size_t i = 0; i < stops.size() && i < 8; ++i) {
        p.stopRatios[i] = stops[i].ratio;
        p.stopColors[i] = stops[i].color;
    }
    // Entries 0 to 256 are read by the tests below.
    std::vector<uint32_t> ramp(kRampEntries);
    buildGradientRamp(p, ramp.data());
    return ramp;
}

// The gradient square (-16384..16384) onto 256 pixels from x = 0: pixel x shows entry x.
Matrix pixelPerEntry() { return Matrix{512, 0, 0, 512, 128, 0}; }

TEST(GradientRamp, RunsFromTheFirstStopToTheLast) {
    std::vector<uint32_t> ramp = rampOf({{0, packRGBA(255, 0, 0)}, {255, packRGBA(0, 0, 255)}});
    EXPECT_EQ(ramp[0], rgb(255, 0, 0));
    EXPECT_EQ(ramp[255], rgb(0, 0, 255));
    // Entry 256, past the last ratio, repeats the last color.
    EXPECT_EQ(ramp[256], rgb(0, 0, 255));
    // (255 * (255 - 64) + 0 * 64) / 255 = 191 red, 64 blue.
    EXPECT_EQ(ramp[64], rgb(191, 0, 64));
}

TEST(GradientRamp, HoldsTheEndColorsOutsideTheStops) {
    std::vector<uint32_t> ramp = rampOf({{128, packRGBA(10, 20, 30)}, {200, packRGBA(200, 100, 0)}});
    // Entries up to the first ratio hold the first color, and those from the last ratio up hold
    // the last.
    for (int j = 0; j <= 128; ++j) ASSERT_EQ(ramp[j], rgb(10, 20, 30)) << j;
    for (int j = 200; j <= 256; ++j) ASSERT_EQ(ramp[j], rgb(200, 100, 0)) << j;
    // Entry 164 lies halfway: (10 * 36 + 200 * 36) / 72 = 105.
    EXPECT_EQ(channel(ramp[164], 2), 105u);
}

TEST(GradientRamp, PremultipliesAndZeroesClearStops) {
    // The first stop is white at alpha 0, yet entry 0 must be all zero because color is
    // premultiplied by alpha.
    std::vector<uint32_t> ramp = rampOf({{0, packRGBA(255, 255, 255, 0)}, {255, packRGBA(200, 100, 50, 128)}});
    EXPECT_EQ(ramp[0], 0u);
    // Alpha 128 gives c = 129 * c >> 8.
    EXPECT_EQ(ramp[255], argb(128, 100, 50, 25));
    // Premultiplied rule: no color channel of any entry may exceed its alpha.
    for (uint32_t entry : ramp) {
        for (int k = 0; k < 3; ++k) ASSERT_LE(channel(entry, k), entry >> 24);
    }
}

TEST(GradientRamp, OneStopFillsEverything) {
    // A single stop at ratio 77 fills the entries before it as well as after.
    std::vector<uint32_t> ramp = rampOf({{77, packRGBA(1, 2, 3)}});
    for (uint32_t entry : ramp) ASSERT_EQ(entry, rgb(1, 2, 3));
}

TEST(GradientRamp, UnsortedRatiosStayWithinTheStopColors) {
    // The ratios 50, 40, 45 run backwards; only the bounds are fixed here, not which colors the
    // middle entries get.
    std::vector<uint32_t> ramp =
        rampOf({{0, packRGBA(0, 0, 0)}, {50, packRGBA(255, 255, 255)}, {40, packRGBA(0, 0, 0)},
                {45, packRGBA(255, 255, 255)}, {255, packRGBA(0, 0, 0)}});
    EXPECT_EQ(ramp[0], rgb(0, 0, 0));
    EXPECT_EQ(ramp[256], rgb(0, 0, 0));
    for (uint32_t entry : ramp) {
        ASSERT_EQ(entry >> 24, 255u);
        // Black and white stops keep red equal to blue in every entry, which a wrapped
        // interpolation between out-of-order ratios would break.
        ASSERT_EQ(channel(entry, 0), channel(entry, 2));  // gray stays gray: no wrapped channel
    }
}

TEST(GradientIndex, LinearBoundaries) {
    struct Case {
        int64_t x;
        int32_t index;
    } cases[] = {{0, 128},       {32767, 128},   {32768, 129},         {4227071, 256}, {4227072, 256},
                 {1 << 30, 256}, {-4194304, 0},  {-4194305, 0},        {-32768, 127},  {-1, 127},
                 {-(int64_t(1) << 40), 0}};
    for (const Case& c : cases) EXPECT_EQ(linearRampIndex(c.x), c.index) << c.x;
}

TEST(GradientIndex, RadialCentreAndOutside) {
    // The index is the distance from the centre in units of 1 << 14, so (100 << 14, 0) gives 100,
    // and 256 << 14 along either axis, whatever its sign, gives 256.
    EXPECT_EQ(radialRampIndex(0, 0), 0);
    EXPECT_EQ(radialRampIndex(4194304, 0), 256);
    EXPECT_EQ(radialRampIndex(0, -4194304), 256);
    EXPECT_EQ(radialRampIndex(100 << 14, 0), 100);
}

TEST(GradientIndex, SquaresSearchFindsTheRootFromAnyGuess) {
    for (int64_t s : {int64_t(0), int64_t(1), int64_t(3), int64_t(4), int64_t(99), int64_t(100), int64_t(65024),
                      int64_t(65025), int64_t(65534), int64_t(65535), int64_t(1) << 40}) {
        // floor(sqrt(s)) below 65535, and 256 from there on: 65534 still gives 255, one below 256
        // squared.
        int32_t expected = s >= 65535 ? 256 : static_cast<int32_t>(std::floor(std::sqrt(static_cast<double>(s))));
        // Guesses outside 0..256 must converge too.
        for (int32_t guess : {-5, 0, 17, 255, 256, 400}) {
            ASSERT_EQ(radialIndexFromSquares(s, guess), expected) << s << " from " << guess;
        }
    }
}

TEST(GradientFill, LinearPixelsShowTheirRampEntryAtEverySamplingFactor) {
    for (int32_t m : {1, 2, 4}) {
        FillScene scene;
        scene.rectangle(0, 0, 300, 4, gradientFill(0x10, pixelPerEntry(), {{0, packRGBA(0, 0, 0)}, {255, packRGBA(255, 255, 255)}}), m);
        Surface surface(kPixelFormat32, 300, 4);
        draw(surface, scene, DrawSettings{.m = m});
        for (int32_t x = 0; x < 300; ++x) {
            // Entry x sits under column x; past 255 the ramp holds white.
            uint32_t v = x < 256 ? static_cast<uint32_t>(x) : 255;
            ASSERT_EQ(surface.at(x, 1), rgb(v, v, v)) << "x " << x << " m " << m;
        }
    }
}

TEST(GradientFill, RadialCentreUsesEntryZeroAndOutsideTheLast) {
    FillScene scene;
    // Radius 128 pixels around (128, 128): 256 entries, two per pixel of distance.
    Matrix m{512, 0, 0, 512, 128, 128};
    scene.rectangle(0, 0, 300, 300, gradientFill(0x12, m, {{0, packRGBA(255, 0, 0)}, {255, packRGBA(0, 0, 255)}}), 1);
    Surface surface(kPixelFormat32, 300, 300);
    draw(surface, scene);
    EXPECT_EQ(surface.at(128, 128), rgb(255, 0, 0));
    // Both corners lie beyond the radius and take the last entry.
    EXPECT_EQ(surface.at(290, 290), rgb(0, 0, 255));
    EXPECT_EQ(surface.at(0, 0), rgb(0, 0, 255));
    // Along the row through the centre the entry is the distance in pixels.
    for (int32_t x = 129; x < 256; x += 7) {
        uint32_t c = surface.at(x, 128);
        uint32_t d = static_cast<uint32_t>(2 * (x - 128));
        EXPECT_EQ(channel(c, 0), (255 * d) / 255) << x;
        EXPECT_EQ(channel(c, 2), (255 * (255 - d)) / 255) << x;
    }
}

TEST(GradientFill, TransparentStopsBlendOverWhatIsBelow) {
    FillScene scene;
    scene.rectangle(0, 0, 256, 2, gradientFill(0x10, pixelPerEntry(), {{0, packRGBA(0, 0, 0, 128)}, {255, packRGBA(0, 0, 0, 128)}}), 1);
    Surface surface(kPixelFormat32, 256, 2);
    draw(surface, scene);
    // Black at alpha 128 over white: 0 + (128 * 255 >> 8) = 127.
    EXPECT_EQ(surface.at(10, 0), rgb(127, 127, 127));
    // Stops with alpha below 255 mark the paint transparent.
    EXPECT_TRUE(scene.shapes[0].paints->transparent);
}

TEST(GradientFill, HighlightModeOneLightensTheSpan) {
    FillScene scene;
    Paint* p = scene.rectangle(0, 0, 256, 2, gradientFill(0x10, pixelPerEntry(), {{0, packRGBA(0, 0, 0)}, {255, packRGBA(255, 255, 255)}}), 1);
    p->highlightMode = 1;
    Surface surface(kPixelFormat32, 256, 2);
    draw(surface, scene);
    // c / 2 + 128.
    EXPECT_EQ(surface.at(0, 0), rgb(128, 128, 128));
    // Entry 200: 200 / 2 + 128 = 228.
    EXPECT_EQ(surface.at(200, 0), rgb(228, 228, 228));
}

TEST(GradientFill, WithoutStopsDrawsNothing) {
    FillScene scene;
    scene.rectangle(0, 0, 8, 8, gradientFill(0x10, pixelPerEntry(), {}), 1);
    Surface surface(kPixelFormat32, 8, 8);
    // The green background must show, since a gradient without stops paints nothing.
    draw(surface, scene, DrawSettings{.background = packRGBA(0, 255, 0)});
    EXPECT_EQ(surface.at(4, 4), rgb(0, 255, 0));
}

TEST(GradientFill, MoreThanEightStopsUseTheFirstEight) {
    std::vector<GradientStop> stops;
    // Twelve stops at ratios 0, 20, ..., 220 with red equal to the ratio; only those up to 140 are
    // kept.
    for (int i = 0; i < 12; ++i) stops.push_back({static_cast<uint8_t>(i * 20), packRGBA(i * 20, 0, 0)});
    FillScene scene;
    Paint* p = scene.rectangle(0, 0, 300, 2, gradientFill(0x10, pixelPerEntry(), stops), 1);
    EXPECT_EQ(p->stopCount, 8);
    Surface surface(kPixelFormat32, 300, 2);
    draw(surface, scene);
    // Between kept stops the red channel equals the entry, so column 140 shows 140.
    EXPECT_EQ(surface.at(140, 0), rgb(140, 0, 0));
    EXPECT_EQ(surface.at(250, 0), rgb(140, 0, 0));  // past the eighth stop (ratio 140)
}

TEST(GradientFill, EarlyMoviesScaleBeforeComposing) {
    // Both orders give the same matrix for a sampling factor that divides exactly.
    for (int32_t version : {6, 7}) {
        FillScene scene;
        scene.version = version;
        scene.rectangle(0, 0, 256, 4, gradientFill(0x10, pixelPerEntry(), {{0, packRGBA(0, 0, 0)}, {255, packRGBA(255, 255, 255)}}), 4);
        Surface surface(kPixelFormat32, 256, 4);
        draw(surface, scene, DrawSettings{.m = 4});
        // Entry 77 shows under column 77 for both versions.
        EXPECT_EQ(surface.at(77, 2), rgb(77, 77, 77)) << version;
    }
}

}  // namespace
}  // namespace vexa::test
