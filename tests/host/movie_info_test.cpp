/*
 * Tests describeMovie and movieReadProblem, which read a MovieStream filled through pushBytes.
 * describeMovie writes a text listing: six header lines, one line per tag giving offset, code,
 * name and body length, and sprite contents indented two spaces. A closing note appears when the
 * bytes stop early or a header is corrupt. The describe helper pushes a whole byte vector into a
 * fresh stream, so each case goes through the same path as a loaded movie. formatFrameRate is
 * checked on its own against 8.8 fixed-point input.
 */
#include "host/movie_info.h"

#include <gtest/gtest.h>

#include <vector>

#include "movie/movie_stream.h"
#include "support/font_writer.h"
#include "support/movie_builder.h"

namespace vexa {
namespace {

using test::MovieBuilder;
using test::TagList;

std::string describe(const std::vector<uint8_t>& bytes) {
    MovieStream stream;
    stream.pushBytes(bytes.data(), bytes.size());
    return describeMovie(stream);
}

// An 8.8 rate is whole part plus low byte over 256. For example, 0x1DF8 is 29 + 248/256 =
// 29.96875, shown as 29.97, and 0x0105 is 1.0195, shown as 1.02. 0x0001 is about 0.0039 and rounds
// to 0, while 0x00FF rounds up to 1. Trailing zeros are dropped, so 0x0C80 prints 12.5.
TEST(MovieInfo, FrameRateIsTheEightEightValueRoundedToTwoPlaces) {
    struct Case {
        uint16_t rate;
        const char* text;
    } cases[] = {{12 << 8, "12"}, {0x1DF8, "29.97"}, {0x0C80, "12.5"}, {0, "0"}, {0x0001, "0"},
                 {0x0003, "0.01"}, {0x00FF, "1"}, {0x0119, "1.1"}, {0xFFFF, "256"}, {0x0105, "1.02"}};
    for (const Case& c : cases) EXPECT_EQ(formatFrameRate(c.rate), c.text) << c.rate;
}

TEST(MovieInfo, HeaderLinesThenOneLinePerTagWithSpriteTagsIndented) {
    MovieBuilder movie(6);
    movie.frameSize(550, 400).frameRate(0x1DF8);
    movie.backgroundColor(1, 2, 3);
    TagList spriteTags;
    spriteTags.tag(26, {2, 1, 0}).showFrame();
    movie.sprite(5, spriteTags);
    movie.tag(200, std::vector<uint8_t>(70, 0));
    movie.tag(3, {5, 0});
    movie.showFrame();
    // Offsets are absolute in the file. The sprite at 26 has a 2-byte header and 4 more bytes
    // before its first inner tag, which puts that tag at 32. The 70-byte body at 41 needs a 6-byte
    // long header, so the next tag starts at 41+6+70=117. The tagEnd at 123 plus its 2 bytes gives
    // the length of 125.
    std::string expected =
        "signature: KVX\n"
        "version: 6\n"
        "length: 125\n"
        "frame-size: 550x400\n"
        "frame-rate: 29.97\n"
        "frames: 1\n"
        "21 9 tagBackgroundColor 3\n"
        "26 39 tagSprite 13\n"
        "  32 26 tagPlace2 3\n"
        "  37 1 tagShowFrame 0\n"
        "  39 0 tagEnd 0\n"
        "41 200 unknown 70\n"
        "117 3 tagFreeCharacter 2\n"
        "121 1 tagShowFrame 0\n"
        "123 0 tagEnd 0\n";
    std::vector<uint8_t> bytes = movie.build();
    EXPECT_EQ(describe(bytes), expected);

    // The compressed build must list identically except for the signature, so the tag offsets and
    // the length refer to the uncompressed bytes.
    std::string compressed = expected;
    compressed.replace(compressed.find("KVX"), 3, "ZVX");
    EXPECT_EQ(describe(movie.build(true)), compressed);
}

// A tagFont2 names itself; a tagFont takes the name of the first information record
// that follows it. A repeated id and a record before its font add nothing.
TEST(MovieInfo, EachFontDefinitionIsFollowedByItsNameAndGlyphCount) {
    test::Font2 font2;
    font2.id = 4;
    font2.name = "Block Sans";
    font2.glyphs = {{test::rectangleGlyph(0, -1024, 512, 0), 'A', 512},
                    {test::rectangleGlyph(0, -512, 512, 0), 'B', 512},
                    {test::emptyGlyph(), ' ', 256}};
    std::vector<std::vector<uint8_t>> outlines = {test::rectangleGlyph(0, -1024, 512, 0), test::emptyGlyph()};
    MovieBuilder movie(6);
    movie.frameSize(100, 100);
    movie.tag(test::kTagFontInfoCode, test::fontInfoBody(7, "Too Early", 0, {'x', 'y'}));
    movie.tag(test::kTagFont2Code, test::font2Body(font2));
    movie.tag(test::kTagFontCode, test::font1Body(7, outlines));
    movie.tag(test::kTagFontInfo2Code, test::fontInfoBody(7, "Old Serif", 0, {'a', 'b'}, 1));
    movie.tag(test::kTagFontInfoCode, test::fontInfoBody(7, "Second Name", 0, {'a', 'b'}));
    font2.name = "Again";
    movie.tag(test::kTagFont2Code, test::font2Body(font2));
    movie.showFrame();
    std::string text = describe(movie.build());
    size_t tags = text.find("frames: 1\n") + std::string("frames: 1\n").size();
    std::string listing = text.substr(tags);
    std::vector<std::string> lines;
    // The listing always ends with a newline, so each find here succeeds and the loop stops
    // exactly at the end.
    for (size_t start = 0; start < listing.size();) {
        size_t end = listing.find('\n', start);
        lines.push_back(listing.substr(start, end - start));
        start = end + 1;
    }
    // Eight tag lines plus two font lines. The early tagFontInfo and the second tagFont2 that
    // reuses id 4 add no font line.
    ASSERT_EQ(lines.size(), 10u) << listing;
    EXPECT_NE(lines[0].find(" 13 tagFontInfo "), std::string::npos) << listing;
    EXPECT_NE(lines[1].find(" 48 tagFont2 "), std::string::npos) << listing;
    EXPECT_EQ(lines[2], "font 4 Block Sans glyphs 3");
    EXPECT_NE(lines[3].find(" 10 tagFont "), std::string::npos) << listing;
    // The tagFont for id 7 takes its name from the tagFontInfo2 right after it, not the later
    // tagFontInfo. Its two outlines give the glyph count. The name line still sits directly under
    // tagFont, ahead of the record it was named by.
    EXPECT_EQ(lines[4], "font 7 Old Serif glyphs 2");
    EXPECT_NE(lines[5].find(" 62 tagFontInfo2 "), std::string::npos) << listing;
    EXPECT_NE(lines[6].find(" 13 tagFontInfo "), std::string::npos) << listing;
    EXPECT_NE(lines[7].find(" 48 tagFont2 "), std::string::npos) << listing;
    EXPECT_NE(lines[8].find(" 1 tagShowFrame "), std::string::npos) << listing;
    EXPECT_NE(lines[9].find(" 0 tagEnd "), std::string::npos) << listing;
}

TEST(MovieInfo, TruncatedMovieListsWhatArrivedAndSaysSo) {
    MovieBuilder movie(5);
    // The header's frame count, not a count of showFrame tags, gives "frames: 2" below.
    movie.frameSize(100, 100).showFrame().tag(2, std::vector<uint8_t>(100, 1)).showFrame();
    std::vector<uint8_t> bytes = movie.build();
    bytes.resize(60);
    // At 60 bytes the first showFrame is complete, but the 100-byte tag starting at 21 is not, so
    // it is left out. The note compares the bytes received with the header's length.
    EXPECT_EQ(describe(bytes),
              "signature: KVX\n"
              "version: 5\n"
              "length: 131\n"
              "frame-size: 100x100\n"
              "frame-rate: 12\n"
              "frames: 2\n"
              "19 1 tagShowFrame 0\n"
              "incomplete: 60 of 131 bytes\n");
    // At 15 bytes the frame size, rate and count have not all arrived, so only the first three
    // header lines print.
    bytes.resize(15);
    EXPECT_EQ(describe(bytes),
              "signature: KVX\n"
              "version: 5\n"
              "length: 131\n"
              "incomplete: 15 of 131 bytes\n");
}

TEST(MovieInfo, CorruptTagHeaderEndsTheListing) {
    MovieBuilder movie;
    movie.frameSize(100, 100).showFrame().raw({0xBF, 0x00, 0xFF, 0x00, 0x00, 0x00}).raw(std::vector<uint8_t>(10, 0));
    std::string text = describe(movie.build());
    // The raw tag at 21 uses a long header claiming more bytes than remain, so listing stops there
    // and no tagEnd line appears.
    EXPECT_NE(text.find("19 1 tagShowFrame 0\ncorrupt tag header at offset 21\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("tagEnd"), std::string::npos);
}

TEST(MovieInfo, CorruptTagInsideASpriteEndsOnlyTheSpriteListing) {
    TagList spriteTags;
    spriteTags.showFrame().raw({0x3F, 0x00, 0x50, 0x00, 0x00, 0x00});  // claims 80 bytes in a 12-byte body
    MovieBuilder movie;
    movie.frameSize(100, 100).sprite(1, spriteTags).showFrame();
    // substr skips the six header lines by length, so only the tag listing is compared.
    EXPECT_EQ(describe(movie.build()).substr(std::string("signature: KVX\nversion: 6\nlength: 39\nframe-size: 100x100\n"
                                                          "frame-rate: 12\nframes: 1\n")
                                                  .size()),
              "19 39 tagSprite 14\n"
              "  25 1 tagShowFrame 0\n"
              "  corrupt tag header at offset 27\n"
              "35 1 tagShowFrame 0\n"
              "37 0 tagEnd 0\n");
}

TEST(MovieInfo, HeaderThatDoesNotFitTheTotalLengthIsReported) {
    std::vector<uint8_t> bytes = test::movieHeader("KVX", 4, 11);
    // These three bytes fit inside length 11 after the 8 fixed header bytes, but they cannot hold
    // frame size, rate and count.
    bytes.insert(bytes.end(), {0x78, 0x00, 0x05});
    EXPECT_EQ(describe(bytes),
              "signature: KVX\nversion: 4\nlength: 11\n"
              "corrupt header: frame size, rate and count do not fit in 11 bytes\n");
}

// An empty string means the movie is readable. Short input is reported with its byte count. The
// length must be at least 8, and 0xFFFFFFFF is over the limit even for a compressed signature.
TEST(MovieInfo, ReadProblems) {
    struct Case {
        std::vector<uint8_t> bytes;
        const char* problem;
    } cases[] = {
        {test::MovieBuilder().build(), ""},
        {{'K', 'V', 'X', 6}, "too short for a movie header (4 bytes)"},
        {{}, "too short for a movie header (0 bytes)"},
        {test::movieHeader("PNG", 6, 100), "not a VXB movie (wrong signature)"},
        {test::movieHeader("KVX", 6, 7), "total length 7 is below 8"},
        {test::movieHeader("ZVX", 6, 0xFFFFFFFF), "total length 4294967295 is too large"},
    };
    for (const Case& c : cases) {
        MovieStream stream;
        stream.pushBytes(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(movieReadProblem(stream), c.problem);
    }
}

}  // namespace
}  // namespace vexa
