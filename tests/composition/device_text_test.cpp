// Device fonts: the name rules, and static text in a font without outlines drawn with
// the installed family its name resolves to (system font pixels: boxes and ink colors
// are checked with a stated tolerance), with the CJK fallback for Japanese text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "composition/stage_fixture.h"
#include "platform/system_fonts.h"
#include "support/font_writer.h"
#include "support/text_movie.h"
#include "text/device_font_names.h"

namespace vexa::test {
namespace {

TEST(DeviceFonts, NamesResolveByTheGenericRulesListsAndLanguage) {
    struct Case {
        const char* name;
        int version;
        uint8_t language;
        bool doubleByte;
        const char* want;
    };
    const Case cases[] = {
        {"_sans", 6, 1, false, "Arial"},
        {"_SERIF", 6, 1, false, "Times New Roman"},
        {"_typewriter", 6, 1, false, "Courier New"},
        {"Liberation Mono", 6, 1, false, "Liberation Mono"},
        {"No Such Face, Arial", 6, 1, false, "Arial"},
        // The generic mapping is for the whole name: in a list, _sans is a family name.
        {"No Such Face,_sans", 6, 1, false, "Times New Roman"},
        {"No Such Face,_sans", 6, 3, false, "Batang"},
        {"No Such Face", 6, 9, false, "No Such Face"},
        {"No Such Face", 5, 1, false, "Times New Roman"},
        {"_\xE7\xAD\x89\xE5\xB9\x85", 6, 1, false, "\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF"},
        {"_\x93\x99\x95\x9D", 5, 1, false, "\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(deviceFamilyFor(c.name, c.version, c.language, c.doubleByte), c.want) << c.name;
    }
    // The families the rules name are there through their stand-ins.
    for (const char* family : {"Arial", "Times New Roman", "Courier New", "MS UI Gothic", "Batang"}) {
        EXPECT_TRUE(deviceFamilyInstalled(family)) << family;
    }
    EXPECT_FALSE(deviceFamilyInstalled("No Such Face"));
}

// A font named name with empty outlines for the codes; a text of those glyphs in one
// color at 40 pixels, baseline at y = 60 pixels.
std::vector<uint8_t> deviceTextMovie(const std::string& name, const std::vector<uint16_t>& codes, bool wide,
                                     PackedRGBA color) {
    Font2 font;
    font.id = 1;
    font.name = name;
    font.flags = 0;
    font.wideCodes = wide;
    std::vector<std::pair<uint32_t, int32_t>> glyphs;
    for (size_t i = 0; i < codes.size(); ++i) {
        font.glyphs.push_back({emptyGlyph(), codes[i], 0});
        glyphs.emplace_back(static_cast<uint32_t>(i), 900);  // 45 pixels apart
    }
    StaticText text;
    text.bounds = Rect{0, 4000, 0, 1600};
    text.records = {{.fontId = 1, .color = color, .x = 200, .y = 1200, .height = 800, .glyphs = glyphs}};
    return staticTextMovie(font, text, 200, 80);
}

struct Ink {
    Rect box;           // pixels holding any ink
    int32_t solid = 0;  // pixels of the text color itself
};

Ink inkOf(const Stage& stage, uint32_t solidColor) {
    Ink ink;
    std::vector<uint32_t> pixels = stage.pixels();
    for (int32_t y = 0; y < 80; ++y) {
        for (int32_t x = 0; x < 200; ++x) {
            uint32_t p = pixels[static_cast<size_t>(y * 200 + x)];
            if (p == stagePixel(255, 255, 255)) continue;
            if (ink.box.isEmpty()) ink.box = Rect{x, x, y, y};
            ink.box = Rect{std::min(ink.box.xmin, x), std::max(ink.box.xmax, x), std::min(ink.box.ymin, y),
                           std::max(ink.box.ymax, y)};
            ink.solid += p == solidColor ? 1 : 0;
        }
    }
    return ink;
}

TEST(DeviceFonts, LatinTextLandsInItsBoxesInItsColor) {
    // "HI" in _sans: Arial's stand-in. Capital letters stand on the baseline (y = 60) and
    // reach about 0.72 em (29 pixels) up; the tolerance is 2 pixels.
    Stage stage(deviceTextMovie("_sans", {'H', 'I'}, false, packRGBA(0, 0, 200)));
    stage.tick();
    stage.draw();
    stage.saveIfAsked("device-text-latin");
    Ink ink = inkOf(stage, stagePixel(0, 0, 200));
    ASSERT_FALSE(ink.box.isEmpty());
    EXPECT_NEAR(ink.box.ymax, 59, 2);
    EXPECT_NEAR(ink.box.ymin, 60 - 29, 2);
    EXPECT_NEAR(ink.box.xmin, 10 + 3, 2);  // H's left side bearing is about 0.08 em
    EXPECT_LE(ink.box.xmax, 10 + 45 + 12);  // I is narrow
    EXPECT_GT(ink.solid, 200);  // the stems are solid ink of the text color
    // Every ink pixel is a blend of the text color over white: red and green alike.
    for (uint32_t p : stage.pixels()) {
        uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        ASSERT_EQ(r, g);
        ASSERT_GE(b, 200u);
    }
}

TEST(DeviceFonts, JapaneseTextDrawsThroughTheCjkFallback) {
    // 日本 in a Latin family: the characters come from the CJK family.
    Stage stage(deviceTextMovie("_sans", {0x65E5, 0x672C}, true, packRGBA(0, 0, 0)));
    stage.tick();
    stage.draw();
    stage.saveIfAsked("device-text-japanese");
    Ink ink = inkOf(stage, stagePixel(0, 0, 0));
    ASSERT_FALSE(ink.box.isEmpty());
    // Both characters fill most of their em boxes: 10..50 and 55..95 pixels across.
    EXPECT_NEAR(ink.box.xmin, 13, 4);
    EXPECT_NEAR(ink.box.xmax, 92, 4);
    EXPECT_NEAR(ink.box.ymin, 60 - 34, 4);
    EXPECT_NEAR(ink.box.ymax, 60 + 3, 4);
    EXPECT_GT(ink.solid, 300);
}

}  // namespace
}  // namespace vexa::test
