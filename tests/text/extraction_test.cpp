// Static text extraction: ranges clamped to the glyphs, separators before new lines,
// wide codes as they are, byte codes through the code page (Shift-JIS for Shift-JIS
// fonts), and glyphs without codes making the result incomplete.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "movie/tag_dispatch.h"
#include "movie_model/model_fixture.h"
#include "support/font_writer.h"
#include "text/text_extraction.h"

namespace vexa::test {
namespace {

Font2 codesFont(uint16_t id, std::vector<uint16_t> codes, bool wide, uint8_t flags = 0x80) {
    Font2 font;
    font.id = id;
    font.flags = flags;
    font.wideCodes = wide;
    for (uint16_t code : codes) font.glyphs.push_back({emptyGlyph(), code, 512});
    return font;
}

// "Hi" on one line, then "yo" in a wide font on the next, then the Shift-JIS
// character あ (0x82A0) on the same line.
std::vector<uint8_t> twoLines() {
    StaticText text;
    text.records = {
        {.fontId = 1, .x = 0, .y = 200, .height = 200, .glyphs = {{0, 100}, {1, 100}}},
        {.fontId = 2, .x = 0, .y = 500, .height = 200, .glyphs = {{0, 100}, {1, 100}}},
        {.fontId = 3, .height = 200, .glyphs = {{0, 100}, {5, 100}}},
    };
    MovieBuilder movie(6);
    movie.tag(kTagFont2Code, font2Body(codesFont(1, {'H', 'i'}, false)));
    movie.tag(kTagFont2Code, font2Body(codesFont(2, {'y', 'o'}, true)));
    movie.tag(kTagFont2Code, font2Body(codesFont(3, {0x82A0}, true, 0x80 | 0x40)));
    movie.tag(kTagTextCode, textBody(text));
    movie.showFrame();
    return movie.build();
}

TEST(Extraction, RangesSeparatorsAndCodePages) {
    ModelPlayer player;
    load(player.rootMovie(), twoLines());
    const CharacterDef* text = findCharacter(player.rootMovie(), 10);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(staticTextGlyphCount(*text), 6);
    struct Case {
        int32_t first, last;
        std::u16string want;
        bool complete;
    };
    const Case cases[] = {
        {0, 1, u"Hi", true},
        {0, 3, u"Hi\nyo", true},
        {1, 2, u"i\ny", true},
        {2, 3, u"yo", true},      // the separator belongs inside the range only
        {3, 1, u"o", true},       // last raised to first
        {-5, 0, u"H", true},
        {0, 99, u"Hi\nyo\u3042", false},  // glyph 5 of font 3 has no code
    };
    for (const Case& c : cases) {
        ExtractedText got = extractStaticText(*text, c.first, c.last, u"\n");
        EXPECT_EQ(got.text, c.want) << c.first << ".." << c.last;
        EXPECT_EQ(got.complete, c.complete) << c.first << ".." << c.last;
    }
}

}  // namespace
}  // namespace vexa::test
