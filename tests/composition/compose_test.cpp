// Composing the stage: the background, mask layers by clip depth, the focus rectangle,
// bitmap smoothing by quality, and instances with matrices that are degenerate or huge.
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

#include "composition/stage_fixture.h"
#include "movie/display_list.h"
#include "render/geometry.h"
#include "support/record_writer.h"

namespace vexa::test {
namespace {

constexpr uint32_t kWhite = stagePixel(255, 255, 255);

Matrix scaled(Fixed a, Fixed d, int32_t tx = 0, int32_t ty = 0) { return Matrix{a, 0, 0, d, tx, ty}; }

int32_t countOf(const Stage& stage, uint32_t value) {
    int32_t n = 0;
    for (uint32_t p : stage.pixels()) n += p == value ? 1 : 0;
    return n;
}

TEST(Compose, TheFirstBackgroundColorWins) {
    MovieBuilder movie(6);
    movie.frameSize(40, 30).backgroundColor(10, 120, 230).backgroundColor(250, 0, 0);
    movie.showFrame();
    movie.backgroundColor(0, 250, 0);
    movie.showFrame();
    Stage stage(movie.build());
    for (int i = 0; i < 2; ++i) {
        stage.tick();
        stage.draw();
        EXPECT_EQ(countOf(stage, stagePixel(10, 120, 230)), 40 * 30) << "tick " << i;
    }
}

TEST(Compose, BackgroundZeroLeavesThePixelsUnderneath) {
    MovieBuilder movie(6);
    movie.frameSize(20, 20);
    defineRect(movie, 1, Rect{0, 200, 0, 200}, packRGBA(0, 0, 0, 128));
    place2(movie, {.depth = 1, .id = 1});
    movie.showFrame();
    Stage stage(movie.build());
    stage.tick();
    stage.host.displayList.setBackground(0, 2);
    std::fill_n(reinterpret_cast<uint32_t*>(stage.target().bits), 20 * 20, stagePixel(200, 100, 50));
    stage.draw();
    EXPECT_EQ(stage.at(15, 15), stagePixel(200, 100, 50));
    // Half-transparent black over the old pixels: (255 - 129) / 256 of them stays.
    EXPECT_EQ(stage.at(5, 5), stagePixel(100, 50, 25));
}

// A red square mask at depth 2 with clip depth 5 over the top left quarter; bars at
// depths 3 to 6 across the stage; the same red square at depth 1, top right.
std::vector<uint8_t> maskedBars(uint16_t clipDepth) {
    MovieBuilder movie(6);
    movie.frameSize(100, 100).backgroundColor(255, 255, 255);
    defineRect(movie, 1, Rect{0, 1000, 0, 1000}, packRGBA(255, 0, 0));
    defineRect(movie, 3, Rect{0, 2000, 0, 400}, packRGBA(0, 0, 255));
    defineRect(movie, 4, Rect{0, 2000, 0, 400}, packRGBA(0, 160, 0));
    defineRect(movie, 5, Rect{0, 2000, 0, 400}, packRGBA(160, 0, 160));
    defineRect(movie, 6, Rect{0, 2000, 0, 400}, packRGBA(0, 0, 0));
    place2(movie, {.depth = 1, .id = 1, .matrix = translate(1000, 0)});  // below the layer: not a mask
    place2(movie, {.depth = 2, .id = 1, .matrix = translate(0, 0), .clipDepth = clipDepth});
    for (uint16_t d = 3; d <= 6; ++d) place2(movie, {.depth = d, .id = d, .matrix = translate(0, (d - 3) * 400)});
    movie.showFrame();
    return movie.build();
}

TEST(Compose, AMaskClipsTheDepthsUpToItsClipDepth) {
    Stage stage(maskedBars(5));
    stage.tick();
    stage.draw();
    // Inside the mask (the square 0..50): the bars of depths 3, 4 and 5.
    EXPECT_EQ(stage.at(25, 10), stagePixel(0, 0, 255));
    EXPECT_EQ(stage.at(25, 30), stagePixel(0, 160, 0));
    EXPECT_EQ(stage.at(25, 45), stagePixel(160, 0, 160));
    // Outside it the clipped bars are gone; depth 6 is not in the layer.
    EXPECT_EQ(stage.at(75, 10), stagePixel(255, 0, 0));  // the unmasked square at depth 1
    EXPECT_EQ(stage.at(25, 55), kWhite);
    EXPECT_EQ(stage.at(75, 50), kWhite);
    EXPECT_EQ(stage.at(25, 70), stagePixel(0, 0, 0));
    EXPECT_EQ(stage.at(75, 70), stagePixel(0, 0, 0));
    // The mask itself is never visible.
    EXPECT_EQ(stage.at(25, 90), kWhite);
    EXPECT_EQ(countOf(stage, stagePixel(255, 0, 0)), 50 * 50);
}

TEST(Compose, NestedMasksNeedEveryEnclosingMask) {
    MovieBuilder movie(6);
    movie.frameSize(100, 100).backgroundColor(255, 255, 255);
    defineRect(movie, 1, Rect{0, 1400, 0, 2000}, packRGBA(255, 0, 0));  // left 70 pixels
    defineRect(movie, 2, Rect{600, 2000, 0, 2000}, packRGBA(255, 0, 0));  // right 70 pixels
    defineRect(movie, 3, Rect{0, 2000, 0, 2000}, packRGBA(0, 0, 255));
    place2(movie, {.depth = 1, .id = 1, .clipDepth = 10});
    place2(movie, {.depth = 2, .id = 2, .clipDepth = 3});
    place2(movie, {.depth = 3, .id = 3});
    place2(movie, {.depth = 4, .id = 3, .matrix = translate(0, 1000)});
    movie.showFrame();
    Stage stage(movie.build());
    stage.tick();
    stage.draw();
    // Depth 3 is inside both masks: only the band 30..70 shows it.
    EXPECT_EQ(stage.at(20, 20), kWhite);
    EXPECT_EQ(stage.at(50, 20), stagePixel(0, 0, 255));
    EXPECT_EQ(stage.at(80, 20), kWhite);
    // Depth 4 is inside the outer mask only.
    EXPECT_EQ(stage.at(20, 70), stagePixel(0, 0, 255));
    EXPECT_EQ(stage.at(80, 70), kWhite);
}

TEST(Compose, MasksNestedDeeplyDrawWithoutHarm) {
    for (uint16_t nesting : {50, 3000}) {
        MovieBuilder movie(6);
        movie.frameSize(50, 50).backgroundColor(255, 255, 255);
        defineRect(movie, 1, Rect{0, 1000, 0, 1000}, packRGBA(0, 0, 255));
        for (uint16_t d = 1; d <= nesting; ++d) place2(movie, {.depth = d, .id = 1, .clipDepth = 60000});
        place2(movie, {.depth = nesting + 1, .id = 1, .matrix = translate(0, 0)});
        place2(movie, {.depth = 60001, .id = 1, .matrix = translate(0, 500)});
        movie.showFrame();
        Stage stage(movie.build());
        stage.tick();
        stage.draw();
        EXPECT_EQ(stage.at(25, 40), stagePixel(0, 0, 255)) << nesting;  // above every layer
        // Inside fifty layers that all cover it, the square shows.
        if (nesting == 50) {
            EXPECT_EQ(stage.at(25, 10), stagePixel(0, 0, 255));
        }
    }
}

TEST(Compose, TheFocusRectangleIsDrawnOnTopAndRemovedAgain) {
    MovieBuilder movie(6);
    movie.frameSize(60, 40).backgroundColor(255, 255, 255);
    defineRect(movie, 1, Rect{0, 1200, 0, 800}, packRGBA(0, 0, 0));
    place2(movie, {.depth = 1, .id = 1});
    movie.showFrame();
    Stage stage(movie.build());
    stage.tick();
    stage.draw();
    composition::setFocusRect(*stage.view, Rect{10 * 4, 50 * 4, 10 * 4, 30 * 4});
    Rect drawn = stage.draw();
    EXPECT_EQ(drawn, (Rect{8, 52, 8, 32}));
    const uint32_t yellow = stagePixel(255, 255, 0), black = stagePixel(0, 0, 0);
    for (int32_t x : {10, 12, 47, 49}) EXPECT_EQ(stage.at(x, 20), yellow) << x;
    for (int32_t y : {10, 12, 27, 29}) EXPECT_EQ(stage.at(30, y), yellow) << y;
    EXPECT_EQ(stage.at(13, 20), black);
    EXPECT_EQ(stage.at(9, 20), black);
    EXPECT_EQ(stage.at(10, 10), yellow);  // the corners are covered
    EXPECT_EQ(countOf(stage, yellow), 40 * 20 - 34 * 14);
    composition::setFocusRect(*stage.view, Rect{});
    stage.draw();
    EXPECT_EQ(countOf(stage, yellow), 0);
}

TEST(Compose, HiddenInstancesAreNotDrawn) {
    MovieBuilder movie(6);
    movie.frameSize(20, 20).backgroundColor(255, 255, 255);
    defineRect(movie, 1, Rect{0, 400, 0, 400}, packRGBA(0, 0, 0));
    place2(movie, {.depth = 1, .id = 1});
    movie.showFrame();
    Stage stage(movie.build());
    stage.tick();
    stage.draw();
    EXPECT_EQ(stage.at(10, 10), stagePixel(0, 0, 0));
    DisplayObject* node = stage.host.rootMovie().clip->firstChild;
    node->visible = 0;
    node->dirty = 1;
    stage.draw();
    EXPECT_EQ(countOf(stage, kWhite), 400);
}

TEST(Compose, DegenerateAndHugeMatricesDrawSafely) {
    struct Case {
        Matrix matrix;
        uint32_t centre;  // the stage's middle pixel afterwards
    };
    // Matrix terms as wide as the place tag can carry (31-bit fields).
    constexpr Fixed kHuge = 0x3FFFFFFF;
    const Case cases[] = {
        {Matrix{0, 0, 0, 0, 0, 0}, kWhite},                                          // everything onto a point
        {scaled(kHuge, kHuge, -1000000, -1000000), stagePixel(0, 0, 0)},             // covers the stage
        {scaled(-kHuge, kHuge / 2, kHuge, -kHuge), kWhite},                          // far off
        {Matrix{0x10000, kHuge, -kHuge, 0x10000, 100, 100}, stagePixel(0, 0, 0)},    // sheared across it
        {scaled(1, 1, 1000, 1000), kWhite},                                          // below a sub-pixel
    };
    for (const Case& c : cases) {
        MovieBuilder movie(6);
        movie.frameSize(100, 100).backgroundColor(255, 255, 255);
        defineRect(movie, 1, Rect{-100, 100, -100, 100}, packRGBA(0, 0, 0), LineStyle{40, packRGBA(0, 0, 0)});
        place2(movie, {.depth = 1, .id = 1, .matrix = c.matrix});
        movie.showFrame();
        Stage stage(movie.build());
        stage.tick();
        stage.draw();
        stage.saveIfAsked("matrix-" + std::to_string(&c - cases));
        EXPECT_EQ(stage.at(50, 50), c.centre) << c.matrix.a << " " << c.matrix.tx;
    }
}

// A 2 x 2 checker of black and white texels, 20 pixels each, in a one-frame or longer
// movie: smoothing shows as greys between the texels.
std::vector<uint8_t> checkerMovie(int frames) {
    std::vector<uint8_t> texels;
    for (int i = 0; i < 4; ++i) {
        uint8_t v = (i == 0 || i == 3) ? 0 : 255;
        texels.insert(texels.end(), {255, v, v, v});  // alpha, red, green, blue
    }
    uLongf size = compressBound(texels.size());
    std::vector<uint8_t> packed(size);
    compress(packed.data(), &size, texels.data(), texels.size());
    packed.resize(size);
    BitWriter bits;
    bits.u16(9).u8(5).u16(2).u16(2).bytes(packed);
    MovieBuilder movie(6);
    movie.frameSize(40, 40).backgroundColor(255, 0, 0);
    movie.tag(20, bits, TagForm::Long);  // tagBitsLossless
    FillStyle fill = bitmapFill(9, scaled(400 << 16, 400 << 16), 0x41);
    ShapeRecords records(1, 0);
    StyleChange select;
    select.fill1 = 1;
    records.change(select);
    records.rectangle(0, 0, 800, 800);
    BitWriter shape;
    shape.u16(1);
    writeRect(shape, Rect{0, 800, 0, 800});
    shape.bytes(shapeBody(kTagShape3Code, {fill}, {}, records));
    movie.tag(kTagShape3Code, shape);
    place2(movie, {.depth = 1, .id = 1});
    for (int i = 0; i < frames; ++i) movie.showFrame();
    return movie.build();
}

int32_t greys(const Stage& stage) {
    int32_t n = 0;
    for (uint32_t p : stage.pixels()) n += (p != stagePixel(0, 0, 0) && p != kWhite) ? 1 : 0;
    return n;
}

TEST(Compose, HighQualitySmoothsBitmapsOfOneFrameMoviesOnly) {
    struct Case {
        int frames;
        const char* quality;
        bool smooth;
    };
    const Case cases[] = {{1, "HIGH", true}, {2, "HIGH", false}, {2, "BEST", true}, {1, "LOW", false}};
    for (const Case& c : cases) {
        Stage stage(checkerMovie(c.frames));
        composition::Quality quality;
        composition::parseQualityName(c.quality, quality);
        composition::setQuality(*stage.view, quality);
        stage.tick();
        stage.draw();
        stage.saveIfAsked(std::string("checker-") + c.quality + std::to_string(c.frames));
        EXPECT_EQ(greys(stage) > 0, c.smooth) << c.quality << " " << c.frames << " frames";
        if (c.smooth) continue;
        // Unsmoothed, the checker shows as it is.
        EXPECT_EQ(stage.at(5, 5), stagePixel(0, 0, 0)) << c.quality << c.frames;
        EXPECT_EQ(stage.at(35, 5), kWhite) << c.quality << c.frames;
        EXPECT_EQ(stage.at(5, 35), kWhite) << c.quality << c.frames;
        EXPECT_EQ(stage.at(35, 35), stagePixel(0, 0, 0)) << c.quality << c.frames;
    }
}

TEST(Compose, NothingIsDrawnWithoutATarget) {
    DisplayList list;
    composition::StageView view(list);
    composition::invalidateAll(view);
    EXPECT_TRUE(composition::drawDirty(view).isEmpty());
    EXPECT_EQ(view.dirty.count, 1);  // kept for when a target comes
}

}  // namespace
}  // namespace vexa::test
