// The background written as a plain fill where it is drawn alone gives the bytes the
// rasterizer gives when it scans the background: random dirty rectangles over shapes,
// cached static text and the focus rectangle, at every quality, in 32-bit and 16-bit
// targets (where solid colors are dithered), composed both ways over the same scribbled
// pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "composition/stage_fixture.h"
#include "support/font_writer.h"
#include "support/system_glyphs.h"

namespace vexa::test {
namespace {

constexpr const char* kText = "Jumpy foxes";

// A rectangle under the text's left part, the text, and a transparent rectangle over
// its right part; the rest of the stage shows the background alone.
std::vector<uint8_t> scene() {
    Font2 font;
    font.id = 1;
    font.name = "Arial";
    std::string codes = "Jfmopuxy ";
    std::sort(codes.begin(), codes.end());
    for (char c : codes) font.glyphs.push_back(systemGlyph(font.name, static_cast<uint8_t>(c)).def);
    font.flags = 0x80;
    TextRecord record;
    record.fontId = 1;
    record.color = packRGBA(20, 30, 160);
    record.x = 130;
    record.y = 900;
    record.height = 400;
    for (char c : std::string(kText)) {
        const size_t i = codes.find(c);
        record.glyphs.emplace_back(static_cast<uint32_t>(i), font.glyphs[i].advance * record.height / 1024);
    }
    StaticText text;
    text.bounds = Rect{0, 4000, 0, 1200};
    text.records = {record};
    MovieBuilder movie(8);
    movie.frameSize(200, 120).backgroundColor(250, 245, 230);
    movie.tag(kTagFont2Code, font2Body(font));
    movie.tag(kTagText2Code, textBody(text));
    defineRect(movie, 2, Rect{100, 1300, 500, 1900}, packRGBA(90, 10, 10));
    defineRect(movie, 3, Rect{1700, 2900, 600, 2100}, packRGBA(60, 200, 200, 160));
    place2(movie, {.depth = 1, .id = 2, .matrix = Matrix{0x10000, 0, 0, 0x10000, 7, 3}});
    place2(movie, {.depth = 2, .id = 10});
    place2(movie, {.depth = 3, .id = 3, .matrix = Matrix{0x10000, 0, 0, 0x10000, 11, 5}});
    movie.showFrame();
    return movie.build();
}

std::vector<uint8_t> bytesOf(const Stage& stage) {
    const RenderTarget& t = stage.target();
    return std::vector<uint8_t>(t.bits, t.bits + static_cast<size_t>(t.rowBytes) * t.height);
}

void scribble(Stage& stage, uint8_t seed) {
    const RenderTarget& t = stage.target();
    for (size_t i = 0; i < static_cast<size_t>(t.rowBytes) * t.height; ++i) t.bits[i] = static_cast<uint8_t>(i * 7 + seed);
}

TEST(BackgroundFill, APlainFillGivesTheBytesOfTheScannedBackground) {
    const std::vector<uint8_t> movie = scene();
    for (int32_t format : {kPixelFormat32, kPixelFormat565}) {
        for (int32_t level : {0, 1, 2}) {
            const std::string what = "format " + std::to_string(format) + " level " + std::to_string(level);
            Stage filled(movie, 0, 0, level, format);
            Stage scanned(movie, 0, 0, level, format);
            scanned.view->fillsBackground = false;
            filled.tick();
            scanned.tick();
            filled.draw();
            scanned.draw();
            ASSERT_EQ(bytesOf(filled), bytesOf(scanned)) << what;
            std::mt19937 random(1234 + level * 10 + format);
            const int32_t m = filled.view->samplingFactor;
            for (int32_t i = 0; i < 40; ++i) {
                // Sub-pixel rectangles anywhere on the stage, some with the focus shown.
                std::uniform_int_distribution<int32_t> x(-10 * m, 210 * m), y(-10 * m, 130 * m), size(1, 90 * m);
                const int32_t x0 = x(random), y0 = y(random);
                const Rect dirty{x0, x0 + size(random), y0, y0 + size(random)};
                const Rect focus = i % 5 == 0 ? Rect{20 * m, 60 * m, 30 * m, 70 * m} : Rect{};
                for (Stage* stage : {&filled, &scanned}) {
                    scribble(*stage, static_cast<uint8_t>(i));
                    composition::setFocusRect(*stage->view, focus);
                    composition::invalidate(*stage->view, dirty);
                    stage->draw();
                }
                ASSERT_EQ(bytesOf(filled), bytesOf(scanned)) << what << " rectangle " << i;
            }
            filled.saveIfAsked("background_fill_" + std::to_string(format) + "_" + std::to_string(level));
        }
    }
}

}  // namespace
}  // namespace vexa::test
