// Malformed movies get the quiet behaviour the format fixes (the quit request, or the
// tag is ignored, or the timeline waits) and never a read outside the tag.
#include <gtest/gtest.h>

#include "model_fixture.h"
#include "support/bit_writer.h"

namespace vexa {
namespace {

using test::BitWriter;
using test::defineShape;
using test::load;
using test::MovieBuilder;
using test::place2;
using test::TagList;
using test::ticks;
using test::tree;

// The expected tree line when only the root level is on the display list.
constexpr char kLevelOnly[] = "0 65534 98 - 65536 0 0 65536 0 0\n";

TEST(BadInput, EachCaseEndsQuietly) {
    struct Case {
        const char* what;
        void (*frame)(MovieBuilder& movie);  // frame 0's tags after shape 1 is defined
        bool quits;
        std::string tree;                      // after the first frame
    } cases[] = {
        {"a place without a character",
         [](MovieBuilder& m) { place2(m, {.depth = 3, .matrix = test::translate(1, 1)}); }, true,
         std::string(kLevelOnly) + "frame: 1\n"},
        {"an unknown tag code", [](MovieBuilder& m) { m.tag(200, std::vector<uint8_t>{1, 2, 3, 4, 5}).tag(16, std::vector<uint8_t>{}); }, false,
         std::string(kLevelOnly) + "frame: 1\n"},
        {"a remove at an empty depth", [](MovieBuilder& m) { test::remove2(m, 9); test::remove(m, 1, 4); }, false,
         std::string(kLevelOnly) + "frame: 1\n"},
        {"a place tag cut short after the id",
         [](MovieBuilder& m) { m.tag(4, std::vector<uint8_t>{1, 0}); }, false,
         std::string(kLevelOnly) + "  0 1 0 - 65536 0 0 65536 0 0\nframe: 1\n"},
        {"a tagPlace2 whose name runs to the tag's end",
         [](MovieBuilder& m) { m.tag(26, std::vector<uint8_t>{0x22, 2, 0, 1, 0, 'a', 'b'}); }, false,
         std::string(kLevelOnly) + "  2 1 0 ab 65536 0 0 65536 0 0\nframe: 1\n"},
        {"an export list longer than its tag",
         [](MovieBuilder& m) { m.tag(56, std::vector<uint8_t>{9, 0, 1, 0, 'x', 0, 1, 0}); }, false,
         std::string(kLevelOnly) + "frame: 1\n"},
        {"a sprite whose tag runs past the sprite",
         [](MovieBuilder& m) {
             // Sprite 5: one frame; its place tag claims 40 bytes of which 4 are in the sprite.
             m.tag(39, std::vector<uint8_t>{5, 0, 1, 0, 0x8F, 0x06, 2, 1, 0, 1});
             // The sprite is still placed and named although its bad tag makes the player quit.
             place2(m, {.depth = 1, .id = 5});
         },
         true, std::string(kLevelOnly) + "  1 5 6 instance1 65536 0 0 65536 0 0\nframe: 1\n"},
        {"a sprite without end tag",
         [](MovieBuilder& m) {
             m.tag(39, std::vector<uint8_t>{5, 0, 2, 0, 0x40, 0x00, 0x40, 0x00});  // two frames, no end tag
             place2(m, {.depth = 1, .id = 5});
         },
         false, std::string(kLevelOnly) + "  1 5 6 instance1 65536 0 0 65536 0 0\nframe: 1\n"},
    };
    // Each case defines shape 1, adds its frame-0 tags and then two show-frames; the tree is read
    // right after loading, and the quit flag must match the case.
    for (const Case& c : cases) {
        MovieBuilder movie(6);
        defineShape(movie, 1);
        c.frame(movie);
        movie.showFrame().showFrame();
        test::ModelPlayer player;
        load(player.rootMovie(), movie.build());
        EXPECT_EQ(tree(player), c.tree) << c.what;
        EXPECT_EQ(player.quitRequested, c.quits) << c.what;
        ticks(player, 4);
        // After four ticks a quitting case has left exactly one command and every other case none.
        EXPECT_EQ(player.commands.size(), c.quits ? 1u : 0u) << c.what;
    }
}

TEST(BadInput, ALabelWithoutTerminatingZeroEndsWithItsTag) {
    MovieBuilder movie(6);
    movie.tag(43, std::vector<uint8_t>{'e', 'n', 'd'});
    movie.showFrame();
    test::ModelPlayer player;
    load(player.rootMovie(), movie.build());
    // The label takes the three bytes up to the tag's end.
    EXPECT_EQ(player.rootMovie().label, "end");
    // Lookup ignores case in this version 6 movie, so "END" finds frame 0.
    EXPECT_EQ(findLabel(player.rootMovie(), "END"), 0);
}

TEST(BadInput, ASpriteWithoutEndTagLoopsAtTheEndOfItsTag) {
    MovieBuilder movie(6);
    movie.tag(39, std::vector<uint8_t>{5, 0, 2, 0, 0x40, 0x00, 0x40, 0x00});
    place2(movie, {.depth = 1, .id = 5});
    movie.showFrame();
    test::ModelPlayer player;
    load(player.rootMovie(), movie.build());
    TimelineThread* sprite = test::atDepth(player, 1)->thread;
    std::vector<int> frames;
    for (int i = 0; i < 4; ++i) {
        frames.push_back(sprite->currentFrame);
        ticks(player, 1);
    }
    // Two frames and no end tag: playback wraps from frame 1 back to 0.
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 0, 1}));
}

}  // namespace
}  // namespace vexa
