/*
 * Checks the bitmap fill paths of the renderer end to end. A test registers a TestBitmap on a
 * FillScene's shelf under an id, adds a rectangle whose bitmapFill names that id with a fill
 * matrix and a fill type, draws the scene into a Surface, and checks pixels or the flags left on
 * the returned Paint. Other tests exercise the helpers that draw relies on directly: the bilinear
 * weight table, the colour table built from a ColorTransform, the pixel-exact test, and the
 * per-pixel sampler that the span driver must match.
 */
#include <gtest/gtest.h>

#include <set>

#include "render/bitmap_color_table.h"
#include "render/bitmap_fills.h"
#include "render/bitmap_sampling.h"
#include "support/fill_scene.h"

namespace vexa::test {
namespace {

constexpr Fixed kOne = kFixedOne;

// A 4 x 3 bitmap of distinct opaque texels.
std::vector<uint32_t> checker() {
    std::vector<uint32_t> t;
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 4; ++x) t.push_back(rgb(40 * x + 10, 60 * y + 20, 7 * x + 3 * y));
    }
    return t;
}

// The scene's shelf stores only the address of bitmap.bitmap under id 9. The bitmap is declared
// before the scene so it is destroyed after it, and the scene's teardown still touches the
// bitmap's lock.
struct Fixture {
    TestBitmap bitmap;
    FillScene scene;
    explicit Fixture(bool alpha = false, std::vector<uint32_t> texels = checker(), int32_t w = 4, int32_t h = 3) {
        fillBitmap32(bitmap, w, h, texels, alpha);
        scene.shelf.bitmaps[9] = &bitmap.bitmap;
    }
};

TEST(BitmapFill, RepeatingAtOneToOneCopiesTexelsWithoutSmoothing) {
    Fixture f;
    // The fill matrix offsets the texture origin to pixel (2, 1). The last argument matches the
    // draw setting m = 4.
    Paint* p = f.scene.rectangle(0, 0, 20, 12, bitmapFill(9, fillMatrix(kOne, 0, 2, 1), 0x40), 4);
    Surface surface(kPixelFormat32, 20, 12);
    draw(surface, f.scene, DrawSettings{.m = 4, .smoothBitmaps = true});
    // Although smoothing is requested, a one-to-one matrix leaves the paint unsmoothed.
    EXPECT_FALSE(p->smooth);
    std::vector<uint32_t> texels = checker();
    for (int32_t y = 0; y < 12; ++y) {
        for (int32_t x = 0; x < 20; ++x) {
            // The added modulus keeps the index non-negative left of and above the origin; pixel
            // (0, 0) gives tx 2, ty 2, so texel 10.
            int32_t tx = ((x - 2) % 4 + 4) % 4, ty = ((y - 1) % 3 + 3) % 3;
            ASSERT_EQ(surface.at(x, y), texels[ty * 4 + tx]) << x << "," << y;
        }
    }
}

TEST(BitmapFill, SmoothingFollowsTheSettingTheTypeAndTheMatrix) {
    // With smoothing on and a one-degree rotation, only types 0x40 and 0x41 smooth. Turning the
    // setting off, or using an unrotated one-to-one matrix, disables it for 0x40.
    struct Case {
        uint8_t type;
        int32_t degrees;
        bool smoothBitmaps;
        bool smooth;
    } cases[] = {{0x40, 1, true, true},  {0x41, 1, true, true},   {0x42, 1, true, false},
                 {0x43, 1, true, false}, {0x40, 1, false, false}, {0x40, 0, true, false}};
    for (const Case& c : cases) {
        Fixture f;
        Paint* p = f.scene.rectangle(0, 0, 8, 8, bitmapFill(9, fillMatrix(kOne, c.degrees), c.type), 2);
        Surface surface(kPixelFormat32, 8, 8);
        draw(surface, f.scene, DrawSettings{.m = 2, .smoothBitmaps = c.smoothBitmaps});
        EXPECT_EQ(p->smooth, c.smooth) << int(c.type) << " " << c.degrees;
    }
}

TEST(BitmapFill, PixelExactCopyAllowsFifteenUnits) {
    // The first entry may be off by 15 units or mirrored, and the fourth may be 3 * kOne. A
    // 16-unit error or any nonzero second entry fails.
    EXPECT_TRUE(isPixelExactCopy(Matrix{kOne + 15, 0, 0, 3 * kOne, 0, 0}));
    EXPECT_TRUE(isPixelExactCopy(Matrix{-kOne + 15, 0, 0, kOne, 0, 0}));
    EXPECT_FALSE(isPixelExactCopy(Matrix{kOne + 16, 0, 0, kOne, 0, 0}));
    EXPECT_FALSE(isPixelExactCopy(Matrix{kOne, 1, 0, kOne, 0, 0}));
}

TEST(BitmapFill, ClampedFillRepeatsTheEdgeTexelsOutward) {
    Fixture f;
    // The bitmap covers pixels 5..8 by 4..6. Outside that area each coordinate clamps to the
    // nearest edge, so (6, 0) reads column 1 of row 0, which is t[1].
    f.scene.rectangle(0, 0, 16, 12, bitmapFill(9, fillMatrix(kOne, 0, 5, 4), 0x41), 1);
    Surface surface(kPixelFormat32, 16, 12);
    draw(surface, f.scene);
    std::vector<uint32_t> t = checker();
    EXPECT_EQ(surface.at(0, 0), t[0]);                // above-left: the corner texel
    EXPECT_EQ(surface.at(15, 11), t[11]);             // below-right
    EXPECT_EQ(surface.at(6, 0), t[1]);                // above: the top row
    EXPECT_EQ(surface.at(0, 5), t[4]);                // left: the left column
    EXPECT_EQ(surface.at(7, 5), t[1 * 4 + 2]);        // inside
}

TEST(BitmapFill, BilinearSamplingWeighsInEighths) {
    // Black and white side by side, magnified 8 times: each pixel steps one eighth.
    Fixture f(false, {rgb(0, 0, 0), rgb(255, 255, 255)}, 2, 1);
    f.scene.rectangle(0, 0, 24, 2, bitmapFill(9, fillMatrix(8 * kOne), 0x41), 1);
    Surface surface(kPixelFormat32, 24, 2);
    draw(surface, f.scene, DrawSettings{.smoothBitmaps = true});
    // fx = 1..7 gives weights (7,1), (6,2) ... in eighths: 255 * w >> 3.
    const uint32_t expected[8] = {0, 31, 63, 95, 127, 159, 191, 223};
    for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(surface.at(x, 0), rgb(expected[x], expected[x], expected[x])) << x;
    // Beyond the last column both columns collapse onto the white edge texel.
    for (int32_t x = 8; x < 24; ++x) EXPECT_EQ(surface.at(x, 0), rgb(255, 255, 255)) << x;
}

TEST(BitmapSampling, WeightTableSumsToEightAndRoundsAsSpecified) {
    // There are 64 entries, one per pair of eighth-step fractions, indexed fy * 8 + fx as the
    // lambda below reads them.
    for (int i = 0; i < 64; ++i) {
        const uint8_t* w = kBilinearWeights.w[i];
        ASSERT_EQ(w[0] + w[1] + w[2] + w[3], 8) << i;
    }
    auto weights = [](int fx, int fy) {
        const uint8_t* w = kBilinearWeights.w[fy * 8 + fx];
        return std::vector<int>{w[0], w[1], w[2], w[3]};
    };
    EXPECT_EQ(weights(0, 0), (std::vector<int>{8, 0, 0, 0}));
    EXPECT_EQ(weights(4, 4), (std::vector<int>{2, 2, 2, 2}));
    EXPECT_EQ(weights(1, 1), (std::vector<int>{6, 1, 1, 0}));
    EXPECT_EQ(weights(2, 2), (std::vector<int>{3, 2, 2, 1}));   // 5,2,2,1 with the first largest lowered
    EXPECT_EQ(weights(2, 6), (std::vector<int>{2, 1, 3, 2}));   // 2,1,5,2: the largest is the third
}

TEST(BitmapFill, ColorTransformHalvingAlphaKeepsTheHue) {
    Fixture f(false, {rgb(200, 100, 50)}, 1, 1);
    f.scene.colorTransform.flags = kCxformHasMultiply;
    f.scene.colorTransform.aMul = 128;
    Paint* p = f.scene.rectangle(0, 0, 4, 4, bitmapFill(9, fillMatrix(kOne), 0x41), 1);
    Surface clear(kPixelFormat32, 4, 4);
    draw(clear, f.scene, DrawSettings{.background = std::nullopt});
    // Halving alpha makes the paint transparent, so it blends with what lies below instead of
    // overwriting it.
    EXPECT_TRUE(p->transparent);
    // Alpha 255 * 128 >> 8 = 127; colors premultiplied by it: 128 * c >> 8.
    EXPECT_EQ(clear.at(1, 1), argb(127, 100, 50, 25));
    Surface white(kPixelFormat32, 4, 4);
    draw(white, f.scene);
    // Over white: c + (129 * 255 >> 8).
    EXPECT_EQ(white.at(1, 1), rgb(228, 178, 153));
}

TEST(ColorTable, EntriesAndFlag) {
    ColorTransform cx;
    cx.flags = kCxformHasMultiply | kCxformHasAdd;
    cx.rMul = 512;
    cx.gAdd = -10;
    cx.bMul = -256;
    cx.bAdd = 255;
    cx.aAdd = 20;
    uint8_t table[kColorTableBytes];
    buildColorTable(cx, false, table);
    // A multiplier of 256 is identity, so rMul 512 doubles 100 to 200, and 200 saturates at 255.
    // Green 5 - 10 clamps to 0. Blue 55 * -1 + 255 gives 200. Alpha 100 + 20 gives 120.
    EXPECT_EQ(table[kColorTableRed + 100], 200);
    EXPECT_EQ(table[kColorTableRed + 200], 255);
    EXPECT_EQ(table[kColorTableGreen + 5], 0);
    EXPECT_EQ(table[kColorTableBlue + 55], 200);
    EXPECT_EQ(table[kColorTableAlpha + 0], 0);  // forced, although the add term is 20
    EXPECT_EQ(table[kColorTableAlpha + 100], 120);
    EXPECT_EQ(table[kColorTableFlag], 0);
    // Without the flag every channel goes through its map.
    EXPECT_EQ(applyColorTable(table, argb(255, 100, 50, 55)), argb(255, 200, 40, 200));
    // Building with the second argument true sets the flag. A negative alpha add term also sets it
    // when that argument is false.
    buildColorTable(cx, true, table);
    EXPECT_EQ(table[kColorTableFlag], 1);
    cx = ColorTransform{};
    cx.flags = kCxformHasAdd;
    cx.aAdd = -1;
    buildColorTable(cx, false, table);
    EXPECT_EQ(table[kColorTableFlag], 1);
}

TEST(ColorTable, PartlyTransparentTexelsAreUnpremultipliedAndPremultipliedAgain) {
    ColorTransform cx;
    cx.flags = kCxformHasAdd;
    cx.rAdd = 10;
    uint8_t table[kColorTableBytes];
    buildColorTable(cx, true, table);
    // Alpha 128: 65280 / 128 = 510; red 64 -> 64 * 510 >> 8 = 127, mapped to 137,
    // premultiplied (129 * 137) >> 8 = 69. Green 0 stays 0; blue 128 -> 255 -> 255 -> 128.
    EXPECT_EQ(applyColorTable(table, argb(128, 64, 0, 128)), argb(128, 69, 0, 128));
    // A fully transparent texel stays 0 even though the red add term is 10.
    EXPECT_EQ(applyColorTable(table, argb(0, 0, 0, 0)), 0u);
    // At full alpha nothing is unpremultiplied, so red simply gains 10.
    EXPECT_EQ(applyColorTable(table, argb(255, 1, 2, 3)), argb(255, 11, 2, 3));
    // A texel whose color exceeds its alpha stays within the maps.
    EXPECT_EQ(applyColorTable(table, argb(1, 255, 255, 255)) >> 24, 1u);
}

TEST(BitmapFill, TexelFormatsReadAsPremultipliedColors) {
    TestBitmap wide;
    // 5-5-5 white, and 12 in each channel: 8 * 12 + 7 = 103.
    fillBitmap555(wide, 2, 1, {0x7FFF, static_cast<uint16_t>((12 << 10) | (12 << 5) | 12)});
    TestBitmap indexed;
    // Indices {1, 0} select palette entries, so the first pixel is the opaque rgb(9, 8, 7). The
    // second takes the half-transparent entry unchanged, since it is already premultiplied.
    fillBitmap8(indexed, 2, 1, {1, 0}, {argb(128, 64, 0, 32), rgb(9, 8, 7)});
    struct Case {
        Bitmap* bitmap;
        uint32_t first, second;
    } cases[] = {{&wide.bitmap, rgb(255, 255, 255), rgb(103, 103, 103)},
                 {&indexed.bitmap, rgb(9, 8, 7), argb(128, 64, 0, 32)}};
    for (const Case& c : cases) {
        FillScene scene;
        scene.shelf.bitmaps[3] = c.bitmap;
        scene.rectangle(0, 0, 2, 1, bitmapFill(3, fillMatrix(kOne), 0x41), 1);
        Surface surface(kPixelFormat32, 2, 1);
        draw(surface, scene, DrawSettings{.background = std::nullopt});
        EXPECT_EQ(surface.at(0, 0), c.first);
        EXPECT_EQ(surface.at(1, 0), c.second);
    }
}

TEST(BitmapFill, OpaqueThirtyTwoBitBitmapsIgnoreTheirFourthByte) {
    // A bitmap without alpha whose fourth bytes are 0 still draws opaque.
    Fixture f(false, {argb(0, 10, 20, 30), argb(0, 40, 50, 60)}, 2, 1);
    f.scene.rectangle(0, 0, 2, 1, bitmapFill(9, fillMatrix(kOne), 0x41), 4);
    Surface surface(kPixelFormat32, 2, 1);
    draw(surface, f.scene, DrawSettings{.m = 4, .background = packRGBA(255, 0, 0)});
    EXPECT_EQ(surface.at(0, 0), rgb(10, 20, 30));
    EXPECT_EQ(surface.at(1, 0), rgb(40, 50, 60));
}

TEST(BitmapFill, BitmapsThatCannotBeSampledDrawNothing) {
    TestBitmap empty;  // never decoded
    TestBitmap fourBit;
    fillBitmap8(fourBit, 4, 4, std::vector<uint8_t>(16, 0), {rgb(1, 1, 1)});
    // Relabelling the decoded 8-bit bitmap as 4-bit makes it unsampleable, like the never-decoded
    // one. Both leave the blue background showing and mark the paint transparent.
    fourBit.bitmap.format = kBitmap4Bit;
    for (Bitmap* b : {&empty.bitmap, &fourBit.bitmap}) {
        FillScene scene;
        scene.shelf.bitmaps[4] = b;
        Paint* p = scene.rectangle(0, 0, 4, 4, bitmapFill(4, fillMatrix(kOne), 0x40), 1);
        Surface surface(kPixelFormat32, 4, 4);
        draw(surface, scene, DrawSettings{.background = packRGBA(0, 0, 255)});
        EXPECT_EQ(surface.at(2, 2), rgb(0, 0, 255));
        EXPECT_TRUE(p->transparent);
    }
}

TEST(BitmapFill, MissingBitmapsDrawOpaqueRed) {
    FillScene scene;
    // Id 99 is not on the shelf. Unlike an unsampleable bitmap, a missing one paints opaque red.
    scene.rectangle(0, 0, 4, 4, bitmapFill(99, fillMatrix(kOne), 0x40), 1);
    Surface surface(kPixelFormat32, 4, 4);
    draw(surface, scene);
    EXPECT_EQ(surface.at(2, 2), rgb(255, 0, 0));
}

TEST(BitmapFill, PaintsLockTheirBitmapUntilReleased) {
    Fixture f;
    {
        FillScene scene;
        scene.shelf.bitmaps[9] = &f.bitmap.bitmap;
        scene.rectangle(0, 0, 4, 4, bitmapFill(9, fillMatrix(kOne), 0x40), 1);
        Surface surface(kPixelFormat32, 4, 4);
        draw(surface, scene);
        // Drawing twice still leaves a single lock, so a paint takes its lock once, not once per
        // draw.
        draw(surface, scene);
        EXPECT_EQ(f.bitmap.bitmap.lockCount, 1);
        EXPECT_EQ(f.bitmap.bitmap.lockedPixels, f.bitmap.bitmap.pixels);
    }
    // Destroying the scene at the end of the block releases the lock and clears lockedPixels.
    EXPECT_EQ(f.bitmap.bitmap.lockCount, 0);
    EXPECT_EQ(f.bitmap.bitmap.lockedPixels, nullptr);
}

TEST(BitmapFill, RepeatingRotatedFillsMatchThePerPixelSampler) {
    // The span driver (chunks cut at the wrap boundaries) and the one-pixel procedure
    // agree everywhere, smoothed or not, clamped or repeating, forwards and backwards.
    std::vector<uint32_t> texels;
    for (int i = 0; i < 7 * 5; ++i) texels.push_back(argb(255, (i * 37) & 255, (i * 91) & 255, (i * 13) & 255));
    for (uint8_t type : {0x40, 0x41}) {
        for (int32_t degrees : {0, 17, 160, 200, 300}) {
            for (bool smooth : {false, true}) {
                Fixture f(false, texels, 7, 5);
                // A scale of 1.5 with a translation of (-40, 7) across 300 pixels crosses the
                // 7-texel wrap many times, so span chunks are cut repeatedly.
                Paint* p = f.scene.rectangle(0, 0, 300, 3, bitmapFill(9, fillMatrix(kOne * 3 / 2, degrees, -40, 7), type), 1);
                Surface surface(kPixelFormat32, 300, 3);
                draw(surface, f.scene, DrawSettings{.smoothBitmaps = smooth});
                SpanContext context;
                for (int32_t x = 0; x < 300; ++x) {
                    uint32_t expected = 0;
                    ChannelColor c = p->pixelColor(*p, context, x, 1);
                    // The per-pixel channels are packed into the surface layout, with blue in the
                    // low byte and alpha in the high byte.
                    expected = c.blue | (c.green << 8) | (c.red << 16) | (uint32_t(c.alpha) << 24);
                    ASSERT_EQ(surface.at(x, 1), expected) << int(type) << " " << degrees << " " << smooth << " x " << x;
                }
            }
        }
    }
}

TEST(BitmapFill, FastCopyStoresTexelsWithoutDither) {
    // Plain 1:1 copies reach 16-bit and 8-bit targets undithered; a color transform sends
    // the texels through the dithering writer instead.
    for (int32_t format : {kPixelFormat555, kPixelFormat8Bit}) {
        for (bool transformed : {false, true}) {
            Fixture f(false, std::vector<uint32_t>(16, rgb(100, 100, 100)), 4, 4);
            if (transformed) {
                f.scene.colorTransform.flags = kCxformHasAdd;
                // Adding zero leaves the colours unchanged. Still, with this flag set the paint is
                // not marked fastCopy and the uniform grey comes out as more than one stored
                // value.
                f.scene.colorTransform.bAdd = 0;
                f.scene.colorTransform.rAdd = 0;
            }
            Paint* p = f.scene.rectangle(0, 0, 8, 8, bitmapFill(9, fillMatrix(kOne), 0x40), 1);
            Surface surface(format, 8, 8);
            draw(surface, f.scene, DrawSettings{.ditherMode = kDitherOrdered});
            EXPECT_EQ(p->fastCopy, !transformed);
            std::set<uint32_t> values;
            for (int32_t y = 0; y < 8; ++y) {
                for (int32_t x = 0; x < 8; ++x) values.insert(surface.raw(x, y));
            }
            EXPECT_EQ(values.size() == 1, !transformed) << format;
        }
    }
}

TEST(BitmapFill, HugeTranslationsComposeInFloatingPoint) {
    // A style translation beyond 0x7FFF pixels, undone by the object matrix.
    Fixture f;
    ShapeRecords records(1, 0);
    StyleChange select;
    select.fill1 = 1;
    records.change(select);
    records.rectangle(100000, 0, 100008, 3);
    std::vector<uint8_t> body = shapeBody(32, {bitmapFill(9, fillMatrix(kOne, 0, 100000, 0), 0x41)}, {}, records);
    ShapeBuildParams params;
    // The style matrix places the texture origin at x = 100000, where the rectangle lies. The
    // object matrix shifts both back by 100000, so texel t[0] lands at pixel (0, 0).
    params.matrix = Matrix{kOne, 0, 0, kOne, -100000, 0};
    params.samplingFactor = 1;
    params.bitmaps = f.scene.shelf.lookup();
    f.scene.shapes.emplace_back();
    ShapeSource source{body.data(), static_cast<int32_t>(body.size()), 8, 32};
    // The edges are built into the shape just appended, which draw then renders together with the
    // scene's pools.
    buildShapeEdges(f.scene.pools, source, params, f.scene.shapes.back());
    Surface surface(kPixelFormat32, 8, 3);
    draw(surface, f.scene);
    std::vector<uint32_t> t = checker();
    EXPECT_EQ(surface.at(0, 0), t[0]);
    EXPECT_EQ(surface.at(3, 2), t[11]);
}

}  // namespace
}  // namespace vexa::test
