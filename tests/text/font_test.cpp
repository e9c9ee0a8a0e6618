// Font characters read in place: both font tags with every table width, the font
// information records, language codes, the name table, code lookup, layout metrics, and
// fonts whose tables are cut short, out of order or pointing outside the tag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "movie/tag_dispatch.h"
#include "movie_model/model_fixture.h"
#include "support/font_writer.h"
#include "text/font_character.h"

namespace vexa::test {
namespace {

// A movie of the given version with the tags; the player that loaded it.
struct LoadedMovie {
    // Owns the loaded root movie; the broken-font test expects every glyph shape read from a view
    // to point inside this movie's received bytes.
    ModelPlayer player;
    // Adds the tags in the order given and ends the movie with a single frame; the font
    // information cases rely on that order, with each information record placed after the font it
    // describes.
    LoadedMovie(int version, const std::vector<std::pair<int, std::vector<uint8_t>>>& tags) {
        MovieBuilder movie(version);
        for (const auto& [code, body] : tags) movie.tag(code, body);
        movie.showFrame();
        load(player.rootMovie(), movie.build());
    }
    FontView font(uint16_t id) {
        FontView view;
        const CharacterDef* def = findCharacter(player.rootMovie(), id);
        // A missing character or a failed read is only a non-fatal failure, so the test goes on
        // with whatever the view holds.
        EXPECT_TRUE(def && readFont(*def, view)) << "font " << id;
        return view;
    }
    MovieStream& movie() { return player.rootMovie(); }
};

// Three glyphs with codes in ascending order: a full 1024-unit square advancing 1000, a half
// square with a negative advance of -100, and an empty glyph whose code needs 16 bits when wide
// codes are on.
Font2 threeGlyphs(bool wideOffsets, bool wideCodes) {
    Font2 font;
    font.name = "Blocks";
    font.flags = 0x80 | kFontBold;
    font.wideOffsets = wideOffsets;
    font.wideCodes = wideCodes;
    font.glyphs = {{rectangleGlyph(0, -1024, 1024, 0), 'A', 1000},
                   {rectangleGlyph(0, -512, 512, 0), 'C', -100},
                   {emptyGlyph(), static_cast<uint16_t>(wideCodes ? 0x65E5 : 'Z'), 300}};
    return font;
}

// All four combinations of narrow and wide offset and code tables must give the same view.
TEST(Fonts, Font2TablesOfEveryWidthReadTheSame) {
    for (bool wideOffsets : {false, true}) {
        for (bool wideCodes : {false, true}) {
            LoadedMovie loaded(7, {{kTagFont2Code, font2Body(threeGlyphs(wideOffsets, wideCodes))}});
            FontView font = loaded.font(1);
            SCOPED_TRACE(std::to_string(wideOffsets) + std::to_string(wideCodes));
            EXPECT_EQ(font.name, "Blocks");
            EXPECT_TRUE(font.bold);
            EXPECT_FALSE(font.italic);
            EXPECT_EQ(font.glyphCount, 3);
            EXPECT_EQ(font.codeCount, 3);
            EXPECT_EQ(glyphForCode(font, 'A'), 0);
            EXPECT_EQ(glyphForCode(font, 'C'), 1);
            EXPECT_EQ(glyphForCode(font, 'B'), kNoGlyph);
            EXPECT_EQ(glyphForCode(font, wideCodes ? 0x65E5 : 'Z'), 2);
            EXPECT_EQ(glyphShape(font, 0).size, static_cast<int32_t>(rectangleGlyph(0, -1024, 1024, 0).size()));
            // Index 3 equals the glyph count, one past the last glyph, and gives no shape.
            EXPECT_EQ(glyphShape(font, 3).data, nullptr);
            ASSERT_TRUE(font.hasLayout);
            // For a 200-twip height: 800 × 200 / 1024 = 156.25, kept as 156; given -200, the
            // descent still comes out positive: 224 × 200 / 1024 = 43.75, kept as 43.
            EXPECT_EQ(fontAscent(font, 200), 800 * 200 / 1024);
            EXPECT_EQ(fontDescent(font, -200), 224 * 200 / 1024);
            // 1000 units at 512 twips is 1000 × 512 / 1024 = 500.
            EXPECT_EQ(glyphAdvance(font, 0, 512), 500);
            // A negative advance is kept to 16 bits.
            EXPECT_EQ(glyphAdvance(font, 1, 1024), 0xFFFF & -100);
            EXPECT_FALSE(fontWithoutOutlines(font));
        }
    }
}

TEST(Fonts, SmallTextAdvancesRoundToWholePixelsAfterVersion6) {
    Font2 font = threeGlyphs(false, false);
    font.flags |= kFontSmallText;
    for (int version : {6, 7}) {
        LoadedMovie loaded(version, {{kTagFont2Code, font2Body(font)}});
        // 1000 units at 100 twips: 97 twips, rounded up to 100 after version 6.
        EXPECT_EQ(glyphAdvance(loaded.font(1), 0, 100), version > 6 ? 100 : 97) << version;
    }
}

// Each case pairs the old font tag with one information record and a later second record for the
// same id. The first record's name and codes are kept, so 'y' is glyph 1 and 'q' has no glyph.
// Flag bit 0x01 gives wide codes and 0x04 gives italic.
TEST(Fonts, FontInfoGivesATagFontItsCodesStyleAndLanguage) {
    std::vector<std::vector<uint8_t>> outlines = {rectangleGlyph(0, -1024, 1024, 0), emptyGlyph()};
    struct Case {
        int tag;
        uint8_t flags;
        std::optional<uint8_t> language;
        uint8_t wantLanguage;
    };
    // With the first information tag the language comes from the flags alone: 1 for 0x04, 2 for
    // 0x40 | 0x01. The second kind keeps a language byte of 3 and turns 0 into 1.
    const Case cases[] = {
        {kTagFontInfoCode, 0x04, std::nullopt, 1},
        {kTagFontInfoCode, 0x40 | 0x01, std::nullopt, 2},
        {kTagFontInfo2Code, 0x02, 3, 3},
        {kTagFontInfo2Code, 0x00, 0, 1},
    };
    for (const Case& c : cases) {
        std::vector<uint16_t> codes = {'x', 'y'};
        LoadedMovie loaded(6, {{kTagFontCode, font1Body(4, outlines)},
                               {c.tag, fontInfoBody(4, "Old", c.flags, codes, c.language)},
                               {kTagFontInfoCode, fontInfoBody(4, "Later", 0, {'q', 'r'})}});
        FontView font = loaded.font(4);
        // Labels each case with the tag code × 1000 plus the flags.
        SCOPED_TRACE(c.tag * 1000 + c.flags);
        EXPECT_EQ(font.name, "Old");
        EXPECT_EQ(font.glyphCount, 2);
        EXPECT_EQ(glyphForCode(font, 'y'), 1);
        EXPECT_EQ(glyphForCode(font, 'q'), kNoGlyph);
        EXPECT_EQ(font.wideCodes, (c.flags & 1) != 0);
        EXPECT_EQ(font.italic, (c.flags & 4) != 0);
        EXPECT_EQ(font.languageCode, c.wantLanguage);
        EXPECT_FALSE(font.hasLayout);
        // Both records registered the font under their own names.
        EXPECT_EQ(loaded.movie().fontNames.find(0x20, "Later"), 4);
    }
}

// Version 5 ignores the language byte, so 4 becomes 2 with flag 0x40 set and 1 without it. Version
// 6 keeps the byte, and a byte of 0 still reads as 1.
TEST(Fonts, LanguageCodesOfFont2FollowTheVersion) {
    struct Case {
        int version;
        uint8_t flags;
        uint8_t language;
        uint8_t want;
    };
    const Case cases[] = {{5, 0x40, 4, 2}, {5, 0x00, 4, 1}, {6, 0x40, 4, 4}, {6, 0x00, 0, 1}};
    for (const Case& c : cases) {
        Font2 font = threeGlyphs(false, false);
        font.flags = c.flags;
        font.language = c.language;
        LoadedMovie loaded(c.version, {{kTagFont2Code, font2Body(font)}});
        EXPECT_EQ(loaded.font(1).languageCode, c.want) << c.version << " " << int(c.flags);
    }
}

// The first and second fonts differ only by id, and the bold one only by its flags. Lookups take a
// style bit set and the name. The italic Shift-JIS style finds id 1, not 2; the bold style finds
// 3; the bare 0x20 style matches no font.
TEST(Fonts, TheNameTableKeepsTheFirstFontOfAStyleAndName) {
    Font2 first = threeGlyphs(false, false);
    first.flags = kFontItalic | kFontShiftJis;
    Font2 second = first;
    second.id = 2;
    Font2 bold = first;
    bold.id = 3;
    bold.flags = kFontBold;
    LoadedMovie loaded(6, {{kTagFont2Code, font2Body(first)}, {kTagFont2Code, font2Body(second)},
                           {kTagFont2Code, font2Body(bold)}});
    const FontNameTable& names = loaded.movie().fontNames;
    EXPECT_EQ(names.find(0x20 | 0x02 | 0x40, "Blocks"), 1);
    EXPECT_EQ(names.find(0x20 | 0x01, "Blocks"), 3);
    EXPECT_EQ(names.find(0x20, "Blocks"), -1);
}

// Broken fonts: every read stays inside the tag and what is valid still reads.
TEST(Fonts, BrokenTablesReadOnlyWhatIsThere) {
    std::vector<uint8_t> good = font2Body(threeGlyphs(false, false));
    // Offsets: after id, flags, language, name length, "Blocks", the glyph count.
    const size_t table = 2 + 1 + 1 + 1 + 6 + 2;
    struct Case {
        const char* name;
        std::vector<uint8_t> body;
        int32_t glyphs;
        int32_t codes;
    };
    std::vector<Case> cases;
    // Keeps the count and eight bytes past it but none of the code table, so three glyphs and no
    // codes are expected.
    cases.push_back({"cut after the offsets", std::vector<uint8_t>(good.begin(), good.begin() + table + 8), 3, 0});
    std::vector<uint8_t> outside = good;
    outside[table + 2] = 0xF0;  // glyph 1 starts far past the tag
    outside[table + 3] = 0xFF;
    cases.push_back({"offset outside", outside, 3, 3});
    std::vector<uint8_t> huge = good;
    huge[table - 2] = 0xFF;  // 65535 glyphs claimed
    huge[table - 1] = 0xFF;
    // With -1 the counts go unchecked; this case only tests that the reads stay inside the tag.
    cases.push_back({"count too large", huge, -1, -1});
    // Ends right after a zero glyph count, with no offset table at all.
    std::vector<uint8_t> zero(good.begin(), good.begin() + table);
    zero[table - 2] = 0;
    zero[table - 1] = 0;
    cases.push_back({"zero glyphs", zero, 0, 0});
    // Id 1, flags 0x80 and language 1, then a name length of 255 with only 40 bytes after it; the
    // name read must stop within those 40.
    std::vector<uint8_t> longName = {1, 0, 0x80, 1, 255};
    longName.insert(longName.end(), 40, 'n');  // the name runs past the tag's end
    cases.push_back({"name past the end", longName, 0, 0});
    for (const Case& c : cases) {
        LoadedMovie loaded(6, {{kTagFont2Code, c.body}});
        FontView font = loaded.font(1);
        SCOPED_TRACE(c.name);
        if (c.glyphs >= 0) {
            EXPECT_EQ(font.glyphCount, c.glyphs);
        }
        if (c.codes >= 0) {
            EXPECT_EQ(font.codeCount, c.codes);
        }
        const uint8_t* begin = loaded.movie().buffer();
        const uint8_t* end = begin + loaded.movie().received;
        // Runs from -1 to glyphCount, one index past each end: every shape either has no data or
        // lies wholly inside the received bytes.
        for (int32_t i = -1; i <= font.glyphCount; ++i) {
            ShapeSource shape = glyphShape(font, i);
            if (shape.data) {
                EXPECT_GE(shape.data, begin);
                EXPECT_LE(shape.data + shape.size, end);
            }
        }
        // The results are dropped; the calls are there so the sanitizer build catches any read
        // outside the tag.
        for (int32_t i = 0; i < font.codeCount; ++i) codeOfGlyph(font, i);
        EXPECT_LE(font.name.size(), 40u);
    }
}

// Y, C, Z is not ascending, so the view reports unsorted codes and the lookup must still find each
// glyph.
TEST(Fonts, UnsortedCodeTablesStillFindTheirGlyphs) {
    Font2 font = threeGlyphs(false, false);
    font.glyphs[0].code = 'Y';  // Y, C, Z
    LoadedMovie loaded(6, {{kTagFont2Code, font2Body(font)}});
    FontView view = loaded.font(1);
    EXPECT_FALSE(view.codesSorted);
    EXPECT_EQ(glyphForCode(view, 'C'), 1);
    EXPECT_EQ(glyphForCode(view, 'Y'), 0);
}

}  // namespace
}  // namespace vexa::test
