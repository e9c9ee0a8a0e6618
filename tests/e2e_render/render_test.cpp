// Runs `vexa run` with picture output on movies built here: the stage after the last
// tick and after every tick, the client size, quality and target pixel format, and the
// errors of those options.
#include <gtest/gtest.h>


#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "support/action_blocks.h"
#include "support/movie_builder.h"
#include "support/record_writer.h"
#include "support/shape_writer.h"
#include "support/png_picture.h"
#include "support/temp_dir.h"
#include "support/timeline_tags.h"

namespace vexa {
namespace {

using test::CommandResult;
using test::MovieBuilder;
using test::place2;
using test::runCommand;
using test::TagList;
using test::TempDir;
using test::translate;

const std::string kVexa = VEXA_BINARY;

// A PNG read back, with the number of colors it holds.
struct Picture : test::PngPicture {
    int32_t distinctColors() const {
        std::vector<uint32_t> seen;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                uint32_t c = at(x, y);
                if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
            }
        }
        return static_cast<int32_t>(seen.size());
    }
};

// A 20 x 20 pixel square of one color at the origin.
TagList& defineSquare(TagList& tags, uint16_t id, PackedRGBA color) {
    test::ShapeRecords records(1, 0);
    test::StyleChange select;
    select.fill1 = 1;
    records.change(select);
    records.rectangle(0, 0, 400, 400);
    test::BitWriter body;
    body.u16(id);
    test::writeRect(body, Rect{0, 400, 0, 400});
    body.bytes(test::shapeBody(32, {test::solidFill(color)}, {}, records));
    return tags.tag(32, body);
}

// A square turned by 30 degrees: its sides are not on the pixel grid.
TagList& defineTurnedSquare(MovieBuilder& movie, uint16_t id, uint16_t depth) {
    defineSquare(movie, id, packRGBA(0, 0, 0));
    Matrix m;
    m.a = m.d = 56756;   // cos 30
    m.b = 32768;         // sin 30
    m.c = -32768;
    m.tx = 1000;
    m.ty = 400;
    return place2(movie, {.depth = depth, .id = id, .matrix = m});
}

// 100 x 60 white stage; a red square that moves 20 pixels right each frame, 4 frames.
std::vector<uint8_t> slidingSquare() {
    MovieBuilder movie(6);
    movie.frameSize(100, 60).backgroundColor(255, 255, 255);
    defineSquare(movie, 1, packRGBA(255, 0, 0));
    place2(movie, {.depth = 1, .id = 1, .matrix = translate(0, 400)});
    movie.showFrame();
    for (int f = 1; f < 4; ++f) {
        place2(movie, {.depth = 1, .matrix = translate(f * 400, 400), .move = true});
        movie.showFrame();
    }
    return movie.build(true);
}

CommandResult runVexa(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{kVexa};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runCommand(argv);
}

struct MovieFile {
    TempDir dir;
    std::string path;
    explicit MovieFile(const std::vector<uint8_t>& bytes) : path(dir.file("movie.vxb")) {
        EXPECT_TRUE(test::writeFile(path, bytes));
    }
};

// The stage after the last tick of a plain `vexa run` of the movie.
Picture lastStage(const std::vector<uint8_t>& bytes) {
    MovieFile movie(bytes);
    std::string png = movie.dir.file("stage.png");
    CommandResult run = runVexa({"run", movie.path, "--png", png});
    EXPECT_EQ(run.status, 0) << run.err;
    Picture picture;
    EXPECT_TRUE(picture.read(png));
    return picture;
}

TEST(VexaRunPictures, WritesTheStageAfterTheLastTick) {
    MovieFile movie(slidingSquare());
    std::string png = movie.dir.file("last.png");
    CommandResult run = runVexa({"run", movie.path, "--png", png});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    Picture picture;
    ASSERT_TRUE(picture.read(png));
    EXPECT_EQ(picture.width, 100);
    EXPECT_EQ(picture.height, 60);
    // Frame 4: the square covers x 60..80, y 20..40.
    EXPECT_EQ(picture.at(59, 30), 0xFFFFFFu);
    EXPECT_EQ(picture.at(60, 20), 0xFF0000u);
    EXPECT_EQ(picture.at(79, 39), 0xFF0000u);
    EXPECT_EQ(picture.at(80, 30), 0xFFFFFFu);
    EXPECT_EQ(picture.at(10, 30), 0xFFFFFFu);
}

// The built-in library's movie has a black background color of its own, which never
// reaches the stage: a movie without one shows white around its square.
TEST(VexaRunPictures, TheHiddenLibraryLevelLeavesTheStageAlone) {
    MovieBuilder builder(7);
    builder.frameSize(40, 40);
    defineSquare(builder, 1, packRGBA(255, 0, 0));
    place2(builder, {.depth = 1, .id = 1});
    builder.showFrame();
    Picture picture = lastStage(builder.build());
    ASSERT_EQ(picture.width, 40);
    EXPECT_EQ(picture.at(10, 10), 0xFF0000u);
    EXPECT_EQ(picture.at(30, 30), 0xFFFFFFu);
    EXPECT_EQ(picture.distinctColors(), 2);
}

TEST(VexaRunPictures, WritesEveryTickIntoADirectory) {
    MovieFile movie(slidingSquare());
    std::string dir = movie.dir.file("frames");
    CommandResult run = runVexa({"run", movie.path, "--frames", "5", "--png-dir", dir});
    ASSERT_EQ(run.status, 0) << run.err;
    for (int tick = 1; tick <= 5; ++tick) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%04d.png", tick);
        Picture picture;
        ASSERT_TRUE(picture.read(dir + name)) << name;
        // The fifth tick loops back to frame 1.
        int32_t left = ((tick - 1) % 4) * 20;
        EXPECT_EQ(picture.at(left, 30), 0xFF0000u) << name;
        EXPECT_EQ(picture.at(left + 19, 30), 0xFF0000u) << name;
        if (left > 0) {
            EXPECT_EQ(picture.at(left - 1, 30), 0xFFFFFFu) << name;
        }
        EXPECT_EQ(picture.at(left + 20, 30), 0xFFFFFFu) << name;
    }
    Picture none;
    EXPECT_FALSE(none.read(dir + "/frame-0006.png"));

    // The same movie and options write the same bytes again.
    std::string again = movie.dir.file("again");
    ASSERT_EQ(runVexa({"run", movie.path, "--frames", "5", "--png-dir", again}).status, 0);
    for (int tick = 1; tick <= 5; ++tick) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%04d.png", tick);
        EXPECT_EQ(test::readFile(dir + name), test::readFile(again + name)) << name;
    }
}

TEST(VexaRunPictures, SizeScalesTheMovieToShowAllOfIt) {
    MovieFile movie(slidingSquare());
    std::string png = movie.dir.file("big.png");
    CommandResult run = runVexa({"run", movie.path, "--frames", "1", "--size", "400x120", "--png", png});
    ASSERT_EQ(run.status, 0) << run.err;
    Picture picture;
    ASSERT_TRUE(picture.read(png));
    EXPECT_EQ(picture.width, 400);
    EXPECT_EQ(picture.height, 120);
    // Twice the size, centred: the stage spans x 100..300; the square is at 100..140, 40..80.
    EXPECT_EQ(picture.at(99, 60), 0xFFFFFFu);
    EXPECT_EQ(picture.at(100, 40), 0xFF0000u);
    EXPECT_EQ(picture.at(139, 79), 0xFF0000u);
    EXPECT_EQ(picture.at(140, 60), 0xFFFFFFu);
}

TEST(VexaRunPictures, LowQualityDrawsWithoutAntialiasing) {
    MovieBuilder builder(6);
    builder.frameSize(60, 60).backgroundColor(255, 255, 255);
    defineTurnedSquare(builder, 1, 1);
    builder.showFrame();
    MovieFile movie(builder.build());
    Picture low, high;
    for (auto [quality, picture] : {std::pair{"low", &low}, std::pair{"HIGH", &high}}) {
        std::string png = movie.dir.file(std::string(quality) + ".png");
        CommandResult run = runVexa({"run", movie.path, "--quality", quality, "--png", png});
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_TRUE(picture->read(png));
    }
    EXPECT_EQ(low.distinctColors(), 2);
    EXPECT_GT(high.distinctColors(), 10);
}

TEST(VexaRunPictures, PixelFormatsDrawIntoTheirOwnTarget) {
    MovieBuilder builder(6);
    builder.frameSize(40, 40).backgroundColor(255, 255, 255);
    defineSquare(builder, 1, packRGBA(0, 0, 0));
    place2(builder, {.depth = 1, .id = 1});
    defineSquare(builder, 2, packRGBA(255, 0, 0));
    place2(builder, {.depth = 2, .id = 2, .matrix = translate(400, 400)});
    defineSquare(builder, 3, packRGBA(90, 140, 200));
    place2(builder, {.depth = 3, .id = 3, .matrix = translate(0, 400)});
    builder.showFrame();
    MovieFile movie(builder.build());
    for (int format = 0; format <= 8; ++format) {
        std::string png = movie.dir.file("format" + std::to_string(format) + ".png");
        CommandResult run = runVexa({"run", movie.path, "--quality", "LOW", "--pixel-format", std::to_string(format), "--png", png});
        ASSERT_EQ(run.status, 0) << format << ": " << run.err;
        Picture picture;
        ASSERT_TRUE(picture.read(png)) << format;
        EXPECT_EQ(picture.at(10, 10), 0x000000u) << format;
        EXPECT_EQ(picture.at(30, 10), 0xFFFFFFu) << format;
        // Red needs at least four colors; the blue-grey is exact only in 24 and 32 bits.
        if (format >= 2) {
            EXPECT_EQ(picture.at(30, 30), 0xFF0000u) << format;
        }
        if (format >= 6) {
            EXPECT_EQ(picture.at(10, 30), 0x5A8CC8u) << format;
        }
        if (format <= 5) {
            EXPECT_NE(picture.at(10, 30), 0x5A8CC8u) << format;
        }
    }
}

TEST(VexaRunPictures, AMovieLargerThanTheLimitIsDrawnIntoTheLargestStage) {
    MovieBuilder builder(6);
    builder.frameSize(8200, 10).backgroundColor(0, 0, 255);
    builder.showFrame();
    Picture picture = lastStage(builder.build());
    ASSERT_EQ(picture.width, 4096);
    EXPECT_EQ(picture.height, 10);
    EXPECT_EQ(picture.at(4095, 9), 0x0000FFu);
}

TEST(VexaRunPictures, BadPictureOptionsAreUsageErrors) {
    MovieFile movie(slidingSquare());
    const std::vector<std::vector<std::string>> bad = {
        {"--size", "0x10"},      {"--size", "4097x10"},       {"--size", "100"},
        {"--size", "10x"},       {"--size", "-5x5"},          {"--size", "99999999999999999999x5"},
        {"--quality", "ULTRA"},  {"--quality", ""},           {"--pixel-format", "9"},
        {"--pixel-format", "-1"}, {"--pixel-format", "x"},    {"--png"},
        {"--png", ""},           {"--png-dir"},
    };
    for (const std::vector<std::string>& options : bad) {
        std::vector<std::string> arguments{"run", movie.path};
        arguments.insert(arguments.end(), options.begin(), options.end());
        CommandResult run = runVexa(arguments);
        EXPECT_EQ(run.status, 1) << options[0] << " " << (options.size() > 1 ? options[1] : "");
        EXPECT_NE(run.err.find("vexa: "), std::string::npos) << options[0];
    }
}

TEST(VexaRunPictures, AnUnwritablePictureIsReported) {
    MovieFile movie(slidingSquare());
    CommandResult run = runVexa({"run", movie.path, "--png", movie.dir.file("missing/dir/last.png")});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
    CommandResult dir = runVexa({"run", movie.path, "--png-dir", movie.path});
    EXPECT_EQ(dir.status, 2);
    EXPECT_NE(dir.err.find("cannot make the directory"), std::string::npos) << dir.err;
}

// A script attaches an exported red square, duplicates it and draws a blue rectangle
// with a green outline into an empty clip: `vexa run` traces what the methods answer and
// the picture has each at its pixels.
TEST(VexaRunPictures, ScriptsAttachDuplicateAndDrawClips) {
    using test::call;
    using test::num;
    using test::run;
    using test::show;
    using test::str;
    using test::var;
    MovieBuilder movie(6);
    movie.frameSize(100, 60).backgroundColor(255, 255, 255);
    defineSquare(movie, 1, packRGBA(255, 0, 0));
    TagList red;
    place2(red, {.depth = 1, .id = 1});
    red.showFrame();
    movie.sprite(2, red);
    test::exportAssets(movie, {{2, "red"}});
    const std::string script =
        show(call("_root", "attachMovie", {str("red"), str("a"), num(1)})) + test::let("a._x", num(60)) +
        test::let("a._y", num(20)) + show(call("a", "duplicateMovieClip", {str("b"), num(2)})) +
        test::let("b._x", num(80)) + show(call("_root", "createEmptyMovieClip", {str("d"), num(3)})) +
        run(call("d", "lineStyle", {num(2), num(0x00FF00)})) + run(call("d", "beginFill", {num(0x0000FF)})) +
        run(call("d", "moveTo", {num(10), num(10)})) + run(call("d", "lineTo", {num(40), num(10)})) +
        run(call("d", "lineTo", {num(40), num(50)})) + run(call("d", "lineTo", {num(10), num(50)})) +
        run(call("d", "endFill")) + show(var("d._width")) +
        show(call("b", "hitTest", {num(85), num(25), "push true\n"})) + show(call("a", "getDepth"));
    test::doAction(movie, script);
    movie.showFrame();
    MovieFile file(movie.build());
    std::string png = file.dir.file("stage.png");
    CommandResult result = runVexa({"run", file.path, "--png", png});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "_level0.a\n_level0.b\n_level0.d\n32\ntrue\n1\n");
    Picture picture;
    ASSERT_TRUE(picture.read(png));
    EXPECT_EQ(picture.at(70, 30), 0xFF0000u);  // a
    EXPECT_EQ(picture.at(99, 39), 0xFF0000u);  // b
    EXPECT_EQ(picture.at(79, 30), 0xFF0000u);
    EXPECT_EQ(picture.at(25, 30), 0x0000FFu);  // the fill inside its outline
    EXPECT_EQ(picture.at(25, 9), 0x00FF00u);   // the 2 pixel outline over the fill's edge
    EXPECT_EQ(picture.at(25, 10), 0x00FF00u);
    EXPECT_EQ(picture.at(25, 11), 0x0000FFu);
    EXPECT_EQ(picture.at(25, 55), 0xFFFFFFu);
    EXPECT_EQ(picture.at(55, 30), 0xFFFFFFu);
}

// A small game: twenty attached balls in two rows move every frame from their
// onEnterFrame methods (3 and 5 pixels a frame) over a bar drawn with the drawing methods.
// The first ball traces where it is; the picture after the last tick has every ball and
// the bar at their pixels.
TEST(VexaRunPictures, BallsMovedByOnEnterFrameOverADrawnBar) {
    using test::call;
    using test::num;
    using test::run;
    using test::str;
    MovieBuilder movie(6);
    movie.frameSize(420, 100).backgroundColor(255, 255, 255);
    defineSquare(movie, 1, packRGBA(255, 0, 0));
    TagList ball;
    place2(ball, {.depth = 1, .id = 1});
    ball.showFrame();
    movie.sprite(2, ball);
    test::exportAssets(movie, {{2, "ball"}});
    auto mover = [](int speed, bool traced) {
        std::string body = R"(push "this" getVariable push "_x" push "this" getVariable push "_x" getMember push )" +
                           std::to_string(speed) + " add2 setMember\n";
        if (traced) body += R"(push "b0 " push "this" getVariable push "_x" getMember add2 trace)";
        return "defineFunction \"\" () {\n" + body + "\n}\n";
    };
    std::string script;
    for (int i = 0; i < 20; ++i) {
        const std::string name = "b" + std::to_string(i);
        script += run(call("_root", "attachMovie", {str("ball"), str(name), num(i)}));
        script += test::let(name + "._x", num(i % 10 * 40)) + test::let(name + "._y", num(i / 10 * 40));
        script += test::let(name + ".onEnterFrame", mover(i < 10 ? 3 : 5, i == 0));
    }
    script += run(call("_root", "createEmptyMovieClip", {str("bar"), num(100)}));
    script += run(call("bar", "beginFill", {num(0x0000FF)})) + run(call("bar", "moveTo", {num(0), num(80)})) +
              run(call("bar", "lineTo", {num(420), num(80)})) + run(call("bar", "lineTo", {num(420), num(100)})) +
              run(call("bar", "lineTo", {num(0), num(100)})) + run(call("bar", "endFill"));
    script += "stop\n";
    test::doAction(movie, script);
    movie.showFrame();
    MovieFile file(movie.build());
    std::string png = file.dir.file("stage.png");
    const int ticks = 4;
    CommandResult result = runVexa({"run", file.path, "--frames", std::to_string(ticks), "--png", png});
    ASSERT_EQ(result.status, 0) << result.err;
    // The balls are made in the first tick and move from the next one on.
    const int moves = ticks - 1;
    std::string expected;
    for (int move = 1; move <= moves; ++move) expected += "b0 " + std::to_string(3 * move) + "\n";
    EXPECT_EQ(result.out, expected);
    Picture picture;
    ASSERT_TRUE(picture.read(png));
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        const int x = i % 10 * 40 + (i < 10 ? 3 : 5) * moves, y = i / 10 * 40;
        EXPECT_EQ(picture.at(x + 10, y + 10), 0xFF0000u);  // the ball
        EXPECT_EQ(picture.at(x, y + 10), 0xFF0000u);       // its left edge, on a whole pixel
        EXPECT_EQ(picture.at(x - 1, y + 10), 0xFFFFFFu);   // where it was
        EXPECT_EQ(picture.at(x + 19, y + 19), 0xFF0000u);
        EXPECT_EQ(picture.at(x + 20, y + 10), 0xFFFFFFu);
    }
    EXPECT_EQ(picture.at(0, 80), 0x0000FFu);  // the bar
    EXPECT_EQ(picture.at(419, 99), 0x0000FFu);
    EXPECT_EQ(picture.at(200, 79), 0xFFFFFFu);
}

}  // namespace
}  // namespace vexa
