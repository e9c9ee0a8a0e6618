// Static text on the stage: embedded glyphs drawn exactly at every quality, records that
// carry font, color and position over, and text under rotation, scaling, color
// transforms and masks.
#include <gtest/gtest.h>

#include <vector>

#include "composition/stage_fixture.h"
#include "support/font_writer.h"

namespace vexa::test {
namespace {

constexpr uint32_t kWhite = stagePixel(255, 255, 255);
constexpr uint16_t kFontId = 1;
constexpr uint16_t kTextId = 10;

// Glyph 0 fills its whole em square above the baseline; glyph 1 its left half.
std::vector<uint8_t> blockFont() {
    Font2 font;
    font.id = kFontId;
    font.glyphs = {{rectangleGlyph(0, -1024, 1024, 0), 'A', 1024}, {rectangleGlyph(0, -1024, 512, 0), 'B', 512}};
    return font2Body(font);
}

// A 10-pixel high text: the em square is 200 twips.
StaticText blockText(std::vector<TextRecord> records, bool rgba = false) {
    StaticText text;
    text.id = kTextId;
    text.bounds = Rect{0, 800, 0, 400};
    text.rgba = rgba;
    text.records = std::move(records);
    return text;
}

// Pixels of the expected image: white with the given red, green, blue boxes (pixels).
struct Box {
    int32_t x0, y0, x1, y1;
    uint32_t color;
};
std::vector<uint32_t> expectedImage(int32_t width, int32_t height, const std::vector<Box>& boxes) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width * height), kWhite);
    for (const Box& b : boxes) {
        for (int32_t y = b.y0; y < b.y1; ++y) {
            for (int32_t x = b.x0; x < b.x1; ++x) pixels[static_cast<size_t>(y * width + x)] = b.color;
        }
    }
    return pixels;
}

std::vector<uint8_t> textMovie(const StaticText& text, const Place2& placement, int version = 6) {
    MovieBuilder movie(version);
    movie.frameSize(40, 20).backgroundColor(255, 255, 255);
    movie.tag(kTagFont2Code, blockFont());
    movie.tag(text.rgba ? kTagText2Code : kTagTextCode, textBody(text));
    place2(movie, placement);
    movie.showFrame();
    return movie.build();
}

// Three records: a red font record at (100, 300); one without font or position that
// continues where the pen stopped; a half-transparent blue one moved down.
StaticText threeRecords() {
    TextRecord first{.fontId = kFontId, .color = packRGBA(255, 0, 0), .x = 100, .y = 300, .height = 200,
                     .glyphs = {{0, 300}, {1, 200}}};
    TextRecord second{.glyphs = {{0, 200}}};
    TextRecord third{.color = packRGBA(0, 0, 255, 128), .x = 0, .y = 400, .glyphs = {{1, 100}, {7, 200}, {1, 100}}};
    return blockText({first, second, third}, true);
}

TEST(StaticText, EmbeddedGlyphsDrawExactlyAtEveryQuality) {
    // Blue at alpha 128 over white: 128 of blue, 127 left of each channel.
    const uint32_t halfBlue = stagePixel(127, 127, 255);
    const std::vector<uint32_t> expected = expectedImage(40, 20,
        {{5, 5, 15, 15, stagePixel(255, 0, 0)}, {20, 5, 25, 15, stagePixel(255, 0, 0)},
         {30, 5, 40, 15, stagePixel(255, 0, 0)}, {0, 10, 5, 20, halfBlue}, {15, 10, 20, 20, halfBlue}});
    // Glyph 7 is past the font: skipped, but its advance moves the pen.
    for (int32_t level : {0, 1, 2}) {
        Stage stage(textMovie(threeRecords(), {.depth = 1, .id = kTextId}), 0, 0, level);
        stage.tick();
        stage.draw();
        stage.saveIfAsked("static-text-" + std::to_string(level));
        EXPECT_EQ(stage.pixels(), expected) << "quality " << level;
    }
}

TEST(StaticText, TransformsColorTransformsAndMasksApply) {
    TextRecord record{.fontId = kFontId, .color = packRGBA(255, 0, 0), .x = 0, .y = 200, .height = 200,
                      .glyphs = {{0, 300}, {1, 0}}};
    StaticText text = blockText({record});
    struct Case {
        const char* name;
        Place2 placement;
        std::vector<Box> boxes;
    };
    ColorTransform toBlue;
    toBlue.flags = kCxformHasMultiply | kCxformHasAdd;
    toBlue.rMul = 0;
    toBlue.bAdd = 200;
    const Case cases[] = {
        {"scaled twice, moved", {.depth = 1, .id = kTextId, .matrix = Matrix{0x20000, 0, 0, 0x20000, 100, 0}},
         {{5, 0, 25, 20, stagePixel(255, 0, 0)}, {35, 0, 40, 20, stagePixel(255, 0, 0)}}},
        // A quarter turn: x runs down the stage, the glyphs' tops point right.
        {"rotated", {.depth = 1, .id = kTextId, .matrix = Matrix{0, 0x10000, -0x10000, 0, 400, 0}},
         {{10, 0, 20, 10, stagePixel(255, 0, 0)}, {10, 15, 20, 20, stagePixel(255, 0, 0)}}},
        {"color transform", {.depth = 1, .id = kTextId, .colorTransform = toBlue},
         {{0, 0, 10, 10, stagePixel(0, 0, 200)}, {15, 0, 20, 10, stagePixel(0, 0, 200)}}},
    };
    for (const Case& c : cases) {
        Stage stage(textMovie(text, c.placement));
        stage.tick();
        stage.draw();
        EXPECT_EQ(stage.pixels(), expectedImage(40, 20, c.boxes)) << c.name;
    }
}

TEST(StaticText, TextAsAMaskShowsTheLayerOnlyInsideItsGlyphs) {
    TextRecord record{.fontId = kFontId, .color = packRGBA(255, 0, 0), .x = 0, .y = 200, .height = 200,
                      .glyphs = {{0, 300}, {1, 0}}};
    MovieBuilder movie(6);
    movie.frameSize(40, 20).backgroundColor(255, 255, 255);
    movie.tag(kTagFont2Code, blockFont());
    movie.tag(kTagTextCode, textBody(blockText({record})));
    defineRect(movie, 2, Rect{0, 800, 0, 400}, packRGBA(0, 160, 0));
    place2(movie, {.depth = 1, .id = kTextId, .clipDepth = 2});
    place2(movie, {.depth = 2, .id = 2});
    movie.showFrame();
    Stage stage(movie.build());
    stage.tick();
    stage.draw();
    EXPECT_EQ(stage.pixels(), expectedImage(40, 20, {{0, 0, 10, 10, stagePixel(0, 160, 0)},
                                                     {15, 0, 20, 10, stagePixel(0, 160, 0)}}));
}

TEST(StaticText, MissingFontsDrawNothingButStillAdvance) {
    // Font 9 is not defined; the second record has the real font and continues the pen.
    TextRecord missing{.fontId = 9, .color = packRGBA(255, 0, 0), .x = 0, .y = 200, .height = 200,
                       .glyphs = {{0, 300}}};
    TextRecord real{.fontId = kFontId, .height = 200, .glyphs = {{0, 300}}};
    Stage stage(textMovie(blockText({missing, real}), {.depth = 1, .id = kTextId}));
    stage.tick();
    stage.draw();
    EXPECT_EQ(stage.pixels(), expectedImage(40, 20, {{15, 0, 25, 10, stagePixel(255, 0, 0)}}));
}

}  // namespace
}  // namespace vexa::test
