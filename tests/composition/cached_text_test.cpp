// Static text composed from the glyph cache against the same text filled from its
// outlines: the same pixels, for embedded and device fonts, at every quality, at
// sub-pixel pen positions, under scaling, color transforms and transparent colors; and
// the cache stays within its byte limit, text drawn again after it let masks go included;
// and records read once are read again when other bytes lie where they were read from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "composition/stage_fixture.h"
#include "movie/character_dictionary.h"
#include "support/font_writer.h"
#include "support/system_glyphs.h"

namespace vexa::test {
namespace {

constexpr uint32_t kBackground = stagePixel(250, 245, 230);
constexpr const char* kText = "Quick zebras, jolly fog & wax";

// The characters of kText as a font of the installed "Arial" stand-in: its outlines
// when embedded, else none (drawn with the system face).
Font2 textFont(bool embedded) {
    Font2 font;
    font.id = 1;
    font.name = "Arial";
    font.flags = embedded ? 0x80 : 0x00;
    std::string codes = kText;
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    for (char c : codes) {
        font.glyphs.push_back(systemGlyph(font.name, static_cast<uint8_t>(c)).def);
        if (!embedded) font.glyphs.back().outline = emptyGlyph();
    }
    return font;
}

// kText as a record at (x, y) twips; advances are whole twips, so pens land on every
// sub-pixel phase.
TextRecord textRecord(const Font2& font, PackedRGBA color, int16_t x, int16_t y, uint16_t height) {
    TextRecord record;
    record.fontId = 1;
    record.color = color;
    record.x = x;
    record.y = y;
    record.height = height;
    for (char c : std::string(kText)) {
        for (size_t i = 0; i < font.glyphs.size(); ++i) {
            if (font.glyphs[i].code != static_cast<uint8_t>(c)) continue;
            record.glyphs.emplace_back(static_cast<uint32_t>(i), font.glyphs[i].advance * height / 1024);
        }
    }
    return record;
}

struct Scene {
    bool embedded = true;
    uint16_t height = 230;        // twips
    Matrix matrix = {};           // of the text instance
    std::optional<ColorTransform> colorTransform = std::nullopt;
    bool shapeAbove = false;      // a rectangle over part of the text
    bool colorPerGlyph = false;   // one line whose neighbouring glyphs differ in color
};

std::vector<uint8_t> sceneMovie(const Scene& scene) {
    Font2 font = textFont(scene.embedded);
    StaticText text;
    text.bounds = Rect{0, 6000, 0, 4000};
    // Three colors, one of them half transparent, on lines far enough apart that
    // glyphs of different lines never share a pixel.
    text.records = {textRecord(font, packRGBA(20, 30, 160), 103, 400, scene.height),
                    textRecord(font, packRGBA(200, 0, 0, 128), 211, 1200, scene.height),
                    textRecord(font, packRGBA(0, 120, 40), 57, 2000, scene.height)};
    if (scene.colorPerGlyph) {
        // Each glyph its own record, continuing the pen; neighbours share edge pixels.
        const TextRecord line = textRecord(font, 0, 103, 1200, scene.height);
        const PackedRGBA colors[3] = {packRGBA(20, 30, 160), packRGBA(200, 0, 0, 128), packRGBA(0, 120, 40)};
        text.records.clear();
        for (size_t i = 0; i < line.glyphs.size(); ++i) {
            TextRecord record;
            if (i == 0) record = line;
            record.color = colors[i % 3];
            record.glyphs = {line.glyphs[i]};
            text.records.push_back(record);
        }
    }
    text.rgba = true;
    MovieBuilder movie(8);
    movie.frameSize(320, 160).backgroundColor(250, 245, 230);
    movie.tag(kTagFont2Code, font2Body(font));
    movie.tag(kTagText2Code, textBody(text));
    defineRect(movie, 2, Rect{1500, 2600, 300, 1500}, packRGBA(60, 200, 200, 160));
    place2(movie, {.depth = 1, .id = 10, .matrix = scene.matrix, .colorTransform = scene.colorTransform});
    if (scene.shapeAbove) place2(movie, {.depth = 2, .id = 2, .matrix = Matrix{0x10000, 0, 0, 0x10000, 7, 3}});
    movie.showFrame();
    return movie.build();
}

// Pixels of the rectangle drawn above (75.35 to 130.35 across, 15.15 to 75.15 down):
// those its antialiased edges cross, those it covers whole, and the others.
bool inRectangle(int32_t x, int32_t y) { return x >= 75 && x <= 130 && y >= 15 && y <= 75; }
bool onRectangleBorder(size_t pixel) {
    const int32_t x = static_cast<int32_t>(pixel % 320), y = static_cast<int32_t>(pixel / 320);
    return inRectangle(x, y) && (x == 75 || x == 130 || y == 15 || y == 75);
}
bool insideRectangle(size_t pixel) {
    const int32_t x = static_cast<int32_t>(pixel % 320), y = static_cast<int32_t>(pixel / 320);
    return inRectangle(x, y) && !onRectangleBorder(pixel);
}
bool outsideRectangle(size_t pixel) {
    return !inRectangle(static_cast<int32_t>(pixel % 320), static_cast<int32_t>(pixel / 320));
}

// The largest difference of any channel between two images, on pixels that pass.
int32_t largestDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, bool (*pass)(size_t)) {
    int32_t largest = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (!pass(i)) continue;
        for (int shift = 0; shift < 32; shift += 8) {
            largest = std::max(largest, std::abs(static_cast<int32_t>((a[i] >> shift) & 0xFF) -
                                                 static_cast<int32_t>((b[i] >> shift) & 0xFF)));
        }
    }
    return largest;
}

TEST(CachedText, MasksComposeTheSamePixelsAsOutlines) {
    ColorTransform faded;
    faded.flags = kCxformHasMultiply | kCxformHasAdd;
    faded.aMul = 180;
    faded.gAdd = 40;
    struct Case {
        const char* name;
        Scene scene;
        // Under a transparent rectangle drawn above the text: the text is composed first
        // and the rectangle then blends with each composed pixel instead of with each
        // sub-sample under it. Where it covers whole pixels that rounds differently (at
        // most 1); on its border, over antialiased text, the sub-samples its edge covers
        // need not hold the pixel's average color (20 measured, 32 allowed).
        bool underRectangle;
    };
    const Case cases[] = {
        {"embedded", {.embedded = true}, false},
        {"device", {.embedded = false}, false},
        {"embedded scaled and moved by a fraction of a pixel",
         {.embedded = true, .height = 170, .matrix = Matrix{0x14CCC, 0, 0, 0x11000, 13, -9}}, false},
        {"device under a color transform", {.embedded = false, .colorTransform = faded}, false},
        {"embedded, neighbours in other colors", {.embedded = true, .colorPerGlyph = true}, false},
        // Rotated text and glyphs too big for a mask are filled from their outlines.
        {"embedded rotated", {.embedded = true, .matrix = Matrix{0xF000, 0x5000, -0x5000, 0xF000, 400, -200}}, false},
        {"device too big for masks", {.embedded = false, .height = 6400}, false},
        {"device under a transparent rectangle", {.embedded = false, .shapeAbove = true}, true},
    };
    for (const Case& c : cases) {
        for (int32_t level : {0, 1, 2}) {
            const std::vector<uint8_t> movie = sceneMovie(c.scene);
            Stage cached(movie, 0, 0, level);
            Stage filled(movie, 0, 0, level);
            filled.view->cacheGlyphs = false;
            cached.tick();
            filled.tick();
            cached.draw();
            filled.draw();
            const std::string what = std::string(c.name) + " at level " + std::to_string(level);
            const std::vector<uint32_t> drawn = filled.pixels();
            ASSERT_LT(std::count(drawn.begin(), drawn.end(), kBackground), static_cast<ptrdiff_t>(drawn.size())) << what;
            if (!c.underRectangle) {
                EXPECT_EQ(cached.pixels(), filled.pixels()) << what;
            } else {
                EXPECT_EQ(largestDifference(cached.pixels(), filled.pixels(), outsideRectangle), 0) << what;
                EXPECT_LE(largestDifference(cached.pixels(), filled.pixels(), insideRectangle), 1) << what;
                EXPECT_LE(largestDifference(cached.pixels(), filled.pixels(), onRectangleBorder), 32) << what;
            }
            // Again from the masks made by the first drawing.
            const std::vector<uint32_t> first = cached.pixels();
            cached.redrawAll();
            EXPECT_EQ(cached.pixels(), first) << what;
            cached.saveIfAsked("cached_text_" + std::to_string(&c - cases) + "_" + std::to_string(level));
        }
    }
}

TEST(CachedText, TheCacheKeepsToItsByteLimit) {
    const std::vector<uint8_t> movie = sceneMovie({.embedded = false});
    Stage filled(movie);
    filled.view->cacheGlyphs = false;
    filled.tick();
    filled.draw();
    Stage cached(movie);
    cached.view->glyphs.byteLimit = 2000;  // a handful of masks
    cached.tick();
    for (int i = 0; i < 3; ++i) {
        if (i < 2) {
            cached.redrawAll();
        } else {
            // The instance keeps its placed masks, which the trims let go: placed again.
            composition::invalidate(*cached.view, cached.view->screenRect);
            cached.draw();
        }
        EXPECT_LE(cached.view->glyphs.bytes, 2000u);
        EXPECT_FALSE(cached.view->glyphs.entries.empty());
        EXPECT_EQ(cached.pixels(), filled.pixels());
    }
}

TEST(CachedText, OtherBytesWhereTheRecordsWereReadAreReadAgain) {
    // The first record's color, changed in the movie's own buffer after a drawing (as
    // when a movie goes and another one's text lands at the same address).
    std::vector<uint8_t> movie = sceneMovie({.embedded = false});
    const uint8_t before[3] = {20, 30, 160}, after[3] = {160, 90, 20};
    Stage cached(movie);
    cached.tick();
    cached.draw();
    CharacterDef* text = findCharacter(cached.host.rootMovie(), 10);
    ASSERT_TRUE(text && text->bytes());
    uint8_t* bytes = const_cast<uint8_t*>(text->bytes());
    uint8_t* color = std::search(bytes, bytes + text->data.length, before, before + 3);
    ASSERT_NE(color, bytes + text->data.length);
    std::copy(after, after + 3, color);
    auto inMovie = std::search(movie.begin(), movie.end(), before, before + 3);
    ASSERT_NE(inMovie, movie.end());
    std::copy(after, after + 3, inMovie);
    Stage filled(movie);
    filled.view->cacheGlyphs = false;
    filled.tick();
    filled.draw();
    cached.redrawAll();
    EXPECT_EQ(cached.pixels(), filled.pixels());
}

}  // namespace
}  // namespace vexa::test
