// Runs `vexa run` on movies whose loaded movies go on loading and being copied: imports
// of a movie from another folder, copies of a clip that shows a loaded movie, and the
// target paths of clips inside loaded movies.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/action_blocks.h"
#include "support/movie_builder.h"
#include "support/temp_dir.h"
#include "support/timeline_tags.h"

namespace vexa {
namespace {

using test::MovieBuilder;
using test::TagList;
using test::TempDir;

const std::string kVexa = VEXA_BINARY;

// Frame i runs the i-th text; padding adds a block of that many bytes to every frame.
std::vector<uint8_t> framesMovie(const std::vector<std::string>& frames, size_t padding = 0) {
    MovieBuilder movie(6);
    movie.frameSize(20, 20);
    for (const std::string& text : frames) {
        if (padding > 0) test::doAction(movie, "push \"" + std::string(padding, 'p') + "\" pop");
        test::doAction(movie, text);
        movie.showFrame();
    }
    return movie.build();
}

// A movie with an empty clip named holder at depth 1 whose frames run the texts.
std::vector<uint8_t> holderMovie(const std::vector<std::string>& frames) {
    MovieBuilder movie(6);
    movie.frameSize(20, 20);
    TagList sprite;
    sprite.showFrame();
    movie.sprite(5, sprite);
    test::place2(movie, {.depth = 1, .id = 5, .matrix = test::translate(200, 0), .name = "holder"});
    for (const std::string& text : frames) {
        test::doAction(movie, text);
        movie.showFrame();
    }
    return movie.build();
}

class NestedLoads : public ::testing::Test {
protected:
    void write(const std::string& name, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(test::writeFile(dir.file(name), bytes)) << name;
    }
    std::string run(const std::vector<uint8_t>& movie, int ticks, const std::vector<std::string>& options = {}) {
        write("movie.vxb", movie);
        std::vector<std::string> argv = {kVexa, "run", dir.file("movie.vxb"), "--frames", std::to_string(ticks)};
        argv.insert(argv.end(), options.begin(), options.end());
        test::CommandResult result = test::runCommand(argv);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        return result.out;
    }
    TempDir dir;
};

TEST_F(NestedLoads, ALoadedMovieImportsFromItsOwnFolder) {
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0700), 0);
    MovieBuilder library(6);
    TagList box;
    test::doAction(box, R"(push "in box" trace)");
    box.showFrame();
    library.sprite(3, box);
    test::exportAssets(library, {{3, "box"}});
    library.showFrame();
    write("sub/lib.vxb", library.build());
    MovieBuilder part(6);
    part.frameSize(20, 20);
    test::importAssets(part, "lib.vxb", {{10, "box"}});
    test::place2(part, {.depth = 1, .id = 10, .name = "b"});
    test::doAction(part, R"(push "part " push "b" getVariable typeOf add2 trace stop)");
    part.showFrame();
    write("sub/part.vxb", part.build());
    EXPECT_EQ(run(framesMovie({R"(push "sub/part.vxb", "_level1" getURL2 0 stop)"}), 4),
              "in box\npart movieclip\n");
}

TEST_F(NestedLoads, ACopyOfALoadedMovieSharesItOnceItHasFullyArrived) {
    write("child.vxb", framesMovie({R"(push "childVar", "set" setVariable push "child " push "_name" getVariable
                                       add2 push " " add2 push "_x" getVariable add2 trace)",
                                    "", R"(push "end " push "_name" getVariable add2 trace stop)"},
                                   3000));
    const std::string duplicate = R"(push 0, 4, "copy", 3, "holder" getVariable push "duplicateMovieClip"
        callMethod pop push "copy " push "copy" getVariable typeOf add2 trace)";
    const std::vector<uint8_t> movie = holderMovie({
        R"(push "child.vxb", 1, "holder" getVariable push "loadMovie" callMethod pop)",
        duplicate,
        "",
        duplicate,
        R"(push "main " push "copy.childVar" getVariable add2 push " " add2 push "holder.childVar" getVariable add2
           trace)",
        R"(push "main " push "copy._url" getVariable push "holder._url" getVariable equals2 add2 trace stop)",
    });
    EXPECT_EQ(run(movie, 8, {"--bytes-per-tick", "5000"}),
              "child holder 10\ncopy undefined\nend holder\ncopy movieclip\nchild copy 10\nmain set set\n"
              "main true\nend copy\n");
}

TEST_F(NestedLoads, ClipsInsideALoadedMovieReportPathsThroughTheClipItReplaced) {
    MovieBuilder child(6);
    child.frameSize(20, 20);
    TagList inner;
    inner.showFrame();
    child.sprite(7, inner);
    test::place2(child, {.depth = 1, .id = 7, .name = "inner"});
    test::doAction(child, "stop");
    child.showFrame();
    write("child.vxb", child.build());
    const std::string show = R"(push "box.inner._target" getVariable trace)";
    const std::vector<uint8_t> movie = holderMovie({
        R"(push "child.vxb", 1, "holder" getVariable push "loadMovie" callMethod pop)",
        R"(push "holder.inner._target" getVariable trace push "holder._name", "box" setVariable)" "\n" + show,
        R"(push "child.vxb", 1, "box" getVariable push "loadMovie" callMethod pop)",
        show + " stop",
    });
    EXPECT_EQ(run(movie, 5), "/holder/inner\n/box/inner\n/box/inner\n");
}

}  // namespace
}  // namespace vexa
