/*
 * Checks that the vector-unit path of the renderer gives exactly the same pixels as the scalar
 * path. It compares whole scenes, and then each span procedure of the 32-bit pixel format on its
 * own. Each comparison runs the scalar code on one canvas and the vector code on an identical
 * copy, then compares the raw pixel arrays. Both tests are skipped when the build has no vector
 * unit.
 */
#include <gtest/gtest.h>

#include "render/pixel_format_32.h"
#include "render/random_scene.h"
#include "render/render_fixture.h"

namespace vexa::test {
namespace {

TEST(VectorUnit, SceneRendersTheSamePixelsWithAndWithoutIt) {
    if (!vectorUnitAvailable()) GTEST_SKIP() << "no vector unit in this build";
    // One shape list serves every sampling value, so any mismatch can only come from the rendering
    // path.
    std::vector<SceneShape> shapes = makeRandomScene(120, 3);
    // The same m is given to scene.add and to render, so the scene is built for the sampling it is
    // drawn with.
    for (int32_t m : {1, 2, 4}) {
        Scene scene;
        for (const SceneShape& s : shapes) scene.add(sceneShapeBody(s), 32, m);
        for (bool background : {true, false}) {
            RenderOptions options;
            // With the background removed, the canvas's initial green fill must show through
            // identically on both paths.
            if (!background) options.background.reset();
            Canvas scalar(550, 400, pixel(10, 200, 30, 255));
            // Copying the scalar canvas before either render guarantees both paths start from the
            // same pixels.
            Canvas vector(scalar);
            options.vectorUnit = false;
            render(scalar, scene, m, options);
            options.vectorUnit = true;
            render(vector, scene, m, options);
            EXPECT_EQ(scalar.pixels, vector.pixels) << "sampling " << m;
            // Requires over 10000 non-white pixels, so the equality check is not passing on two
            // nearly empty results.
            EXPECT_GT(scalar.countNot(pixel(255, 255, 255)), 10000);
            if (m == 4 && background) savePngIfAsked(vector, "random_scene");
        }
    }
}

TEST(VectorUnit, SpanProceduresMatchTheScalarOnesPixelForPixel) {
    if (!vectorUnitAvailable()) GTEST_SKIP() << "no vector unit in this build";
    const PixelFormatProcs* scalar = pixelFormatProcs(kPixelFormat32, false);
    const PixelFormatProcs* vector = pixelFormatProcs(kPixelFormat32, true);
    // If both lookups returned the same table, every check below would compare a procedure with
    // itself.
    ASSERT_NE(scalar, vector);
    // A width of 37 is odd, so it leaves a remainder for any power-of-two lane count above one.
    Canvas a(37, 1), b(37, 1);
    for (int32_t x = 0; x < 37; ++x) {
        // Gives each pixel its own alpha; for example x = 10 gives alpha 70 and pixel(17, 35, 70,
        // 70).
        uint32_t alpha = (x * 7) & 0xFF;
        a.pixels[x] = b.pixels[x] = pixel((alpha * x) / 40, alpha / 2, alpha, alpha);
    }
    // Covers the alpha edges 0, 1, 254 and 255 plus the midpoint 128. The blends pile up across
    // rounds, so later rounds start from already-blended pixels.
    for (uint32_t alpha : {0u, 1u, 77u, 128u, 254u, 255u}) {
        uint64_t color = pixelToLanes(pixel(alpha / 3, alpha / 2, alpha, alpha));
        scalar->blendSpan(a.target, 0, 1, 36, color);
        vector->blendSpan(b.target, 0, 1, 36, color);
        // ASSERT stops at the first alpha whose results differ, and streams that alpha into the
        // failure message.
        ASSERT_EQ(a.pixels, b.pixels) << alpha;
    }
    ChannelColor bufferA[37], bufferB[37];
    scalar->readSpan(a.target, 0, 0, 37, bufferA);
    vector->readSpan(b.target, 0, 0, 37, bufferB);
    for (int32_t i = 0; i < 37; ++i) ASSERT_EQ(bufferA[i], bufferB[i]);
    // The fill overwrites the blended pixels, so what remains after the next writes depends only
    // on fill and on the read-back buffers.
    scalar->fillSpan(a.target, 0, 3, 30, pixelToLanes(pixel(1, 2, 3, 4)));
    vector->fillSpan(b.target, 0, 3, 30, pixelToLanes(pixel(1, 2, 3, 4)));
    // Writes back the colors read before the fill, so both conversion directions of each table
    // affect the final pixels.
    scalar->writeSpan(a.target, 0, 30, 7, bufferA);
    vector->writeSpan(b.target, 0, 30, 7, bufferB);
    EXPECT_EQ(a.pixels, b.pixels);
    EXPECT_EQ(a.at(10, 0), pixel(1, 2, 3, 4));
}

}  // namespace
}  // namespace vexa::test
