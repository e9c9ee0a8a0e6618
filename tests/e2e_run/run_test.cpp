// Runs `vexa run` on movies built here: the display tree after a number of ticks, a
// movie streamed in a few bytes per tick, the quit on corrupt data, and the errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/movie_builder.h"
#include "support/temp_dir.h"
#include "support/timeline_tags.h"

namespace vexa {
namespace {

using test::CommandResult;
using test::MovieBuilder;
using test::Place2;
using test::place2;
using test::runCommand;
using test::TagList;
using test::TempDir;
using test::translate;

const std::string kVexa = VEXA_BINARY;

// A 3-frame sprite that moves its shape, placed twice by a 4-frame main timeline that
// moves a shape of its own and removes the second sprite in frame 2.
std::vector<uint8_t> nestedMovie(bool compressed) {
    TagList sprite;
    place2(sprite, {.depth = 1, .id = 1});
    sprite.showFrame();
    place2(sprite, {.depth = 1, .matrix = translate(20, 0), .move = true});
    sprite.showFrame();
    place2(sprite, {.depth = 1, .matrix = translate(40, 0), .move = true});
    sprite.showFrame();
    MovieBuilder movie(6);
    movie.frameSize(200, 100).backgroundColor(255, 255, 255);
    test::defineShape(movie, 1);
    movie.sprite(5, sprite);
    place2(movie, {.depth = 1, .id = 1});
    place2(movie, {.depth = 2, .id = 5, .matrix = translate(1000, 500)});
    place2(movie, {.depth = 3, .id = 5, .name = "second"});
    movie.showFrame();
    for (int frame = 1; frame < 4; ++frame) {
        Matrix scaled;
        scaled.a = scaled.d = 0x10000 * (frame + 1);
        scaled.tx = frame * 100;
        place2(movie, {.depth = 1, .matrix = scaled, .move = true});
        if (frame == 2) test::remove2(movie, 3);
        movie.showFrame();
    }
    return movie.build(compressed);
}

CommandResult runVexa(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{kVexa};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runCommand(argv);
}

TEST(VexaRun, DumpsTheDisplayTreeAfterTheLastTick) {
    TempDir dir;
    std::string path = dir.file("nested.vxb");
    ASSERT_TRUE(test::writeFile(path, nestedMovie(true)));
    CommandResult two = runVexa({"run", path, "--frames", "2", "--dump-tree"});
    EXPECT_EQ(two.status, 0) << two.err;
    EXPECT_EQ(two.err, "");
    EXPECT_EQ(two.out,
              "0 65534 98 - 65536 0 0 65536 0 0\n"
              "  1 1 0 - 131072 0 0 131072 100 0\n"
              "  2 5 6 instance1 65536 0 0 65536 1000 500\n"
              "    1 1 0 - 65536 0 0 65536 20 0\n"
              "  3 5 6 second 65536 0 0 65536 0 0\n"
              "    1 1 0 - 65536 0 0 65536 20 0\n"
              "frame: 2\n");

    // By default the movie's frame count: 4 ticks, the last frame.
    CommandResult all = runVexa({"run", path, "--dump-tree"});
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(all.out,
              "0 65534 98 - 65536 0 0 65536 0 0\n"
              "  1 1 0 - 262144 0 0 262144 300 0\n"
              "  2 5 6 instance1 65536 0 0 65536 1000 500\n"
              "    1 1 0 - 65536 0 0 65536 0 0\n"
              "frame: 4\n");

    // The fifth tick loops to frame 1: the sprite there is rebuilt, the shape back.
    CommandResult looped = runVexa({"run", path, "--frames", "5", "--dump-tree"});
    EXPECT_EQ(looped.out,
              "0 65534 98 - 65536 0 0 65536 0 0\n"
              "  1 1 0 - 65536 0 0 65536 0 0\n"
              "  2 5 6 instance1 65536 0 0 65536 1000 500\n"
              "    1 1 0 - 65536 0 0 65536 20 0\n"
              "  3 5 6 second 65536 0 0 65536 0 0\n"
              "    1 1 0 - 65536 0 0 65536 0 0\n"
              "frame: 1\n");

    CommandResult quiet = runVexa({"run", path, "--frames", "3"});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out, "");
}

TEST(VexaRun, AStreamedMovieWaitsForItsBytes) {
    TempDir dir;
    std::string path = dir.file("streamed.vxb");
    std::vector<uint8_t> bytes = nestedMovie(false);
    ASSERT_TRUE(test::writeFile(path, bytes));
    // 12 bytes a tick: frame 0 is complete after 11 ticks (124 bytes), frame 1 after 12
    // (140), frame 2 only after 14 (160): the timeline waits at frame 1 in tick 13.
    std::vector<int> frames;
    for (int ticks = 10; ticks <= 15; ++ticks) {
        CommandResult result = runVexa({"run", path, "--frames", std::to_string(ticks), "--bytes-per-tick", "12",
                                        "--dump-tree"});
        ASSERT_EQ(result.status, 0) << result.err;
        std::string last = result.out.substr(result.out.rfind("frame: ") + 7);
        frames.push_back(std::stoi(last));
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 2, 3, 4}));
    // With the whole file at once the same ticks show later frames.
    CommandResult whole = runVexa({"run", path, "--frames", "5", "--dump-tree"});
    EXPECT_NE(whole.out.find("frame: 1\n"), std::string::npos);
}

TEST(VexaRun, CorruptDataQuitsTheRunAndLeavesAnEmptyStage) {
    TempDir dir;
    std::string path = dir.file("corrupt.vxb");
    MovieBuilder movie(6);
    test::defineShape(movie, 1);
    place2(movie, {.depth = 1, .id = 1});
    movie.showFrame();
    movie.raw({0xBF, 0x06, 0x00, 0x00, 0x00, 0x80});  // tagPlace2 with a negative long length
    movie.showFrame();
    ASSERT_TRUE(test::writeFile(path, movie.build()));
    CommandResult result = runVexa({"run", path, "--frames", "10", "--dump-tree"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "frame: 0\n");
}

TEST(VexaRun, UsageErrorsAndUnreadableMovies) {
    TempDir dir;
    std::string path = dir.file("movie.vxb");
    ASSERT_TRUE(test::writeFile(path, nestedMovie(false)));
    std::string bad = dir.file("bad.vxb");
    ASSERT_TRUE(test::writeFile(bad, {'N', 'O', 'P', 'E', 9, 0, 0, 0}));
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string err;
    } cases[] = {
        {{"run", path, "--colour"}, 1, "vexa: unknown run option --colour (see vexa --help)\n"},
        {{"run", path, "--frames"}, 1, "vexa: --frames needs a value (see vexa --help)\n"},
        {{"run", path, "--frames", "-3"}, 1, "vexa: --frames takes a whole number of ticks (see vexa --help)\n"},
        {{"run", path, "--bytes-per-tick", "0"}, 1,
         "vexa: --bytes-per-tick takes a whole number above 0 (see vexa --help)\n"},
        {{"run"}, 1, "vexa: run needs a movie (see vexa --help)\n"},
        {{"run", path, path}, 1, "vexa: run takes one movie (see vexa --help)\n"},
        {{"run", dir.file("missing.vxb")}, 2,
         "vexa: cannot read " + dir.file("missing.vxb") + ": No such file or directory\n"},
        {{"run", bad}, 2, "vexa: " + bad + ": not a VXB movie (wrong signature)\n"},
    };
    for (const Case& c : cases) {
        CommandResult result = runVexa(c.arguments);
        EXPECT_EQ(result.status, c.status) << c.err;
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.out, "");
    }
}

}  // namespace
}  // namespace vexa
