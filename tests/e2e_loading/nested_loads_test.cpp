// Runs `vexa run` on movies whose loaded movies go on loading and being copied: imports
// of a movie from another folder, copies of a clip that shows a loaded movie, and the
// target paths of clips inside loaded movies.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "load_runs.h"
#include "support/action_blocks.h"
#include "support/movie_builder.h"
#include "support/timeline_tags.h"

namespace vexa {
namespace {

using test::framesMovie;
using test::holderMovie;
using test::MovieBuilder;
using test::TagList;

using NestedLoads = test::LoadRun;

// The library is named relative to sub/, where part.vxb lies, not to the main movie's folder; the
// "in box" trace shows that the import was found there.
TEST_F(NestedLoads, ALoadedMovieImportsFromItsOwnFolder) {
    // The folder must exist before write puts files into it, and a leftover sub/ would fail this
    // assertion.
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0700), 0);
    write("sub/lib.vxb", test::boxLibrary());
    write("sub/part.vxb", test::boxImporter("lib.vxb", "part"));
    EXPECT_EQ(run(framesMovie({R"(push "sub/part.vxb", "_level1" getURL2 0 stop)"}), 4),
              "in box\npart movieclip\n");
}

TEST_F(NestedLoads, ACopyOfALoadedMovieSharesItOnceItHasFullyArrived) {
    // The child's first frame sets childVar and traces its clip's name and _x, and its third frame
    // traces "end" with the name. So each clip that runs the child shows its own name in the
    // output.
    write("child.vxb", framesMovie({R"(push "childVar", "set" setVariable push "child " push "_name" getVariable
                                       add2 push " " add2 push "_x" getVariable add2 trace)",
                                    "", R"(push "end " push "_name" getVariable add2 trace stop)"},
                                   3000));
    // The same text runs in frames 2 and 4 of the holder movie. The copy is missing at the first
    // call and present at the second, as the two typeOf traces show.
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
    }, 6, 200).build();
    // With 5000 bytes a tick, the first duplicate runs before the child has fully arrived and
    // gives "copy undefined". The second gives a copy that replays the child from its first frame
    // ("child copy 10"). "main set set" and "main true" show that the copy shares childVar and
    // _url with holder.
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
    // The child puts a clip named inner at depth 1, so a movie loaded into holder gives the path
    // holder.inner.
    test::place2(child, {.depth = 1, .id = 7, .name = "inner"});
    test::doAction(child, "stop");
    child.showFrame();
    write("child.vxb", child.build());
    const std::string show = R"(push "box.inner._target" getVariable trace)";
    // Frame 2 renames holder to box after the first load, so inner's _target follows the new name.
    // Frame 3 loads the child again into box, and inner still reports /box/inner.
    const std::vector<uint8_t> movie = holderMovie({
        R"(push "child.vxb", 1, "holder" getVariable push "loadMovie" callMethod pop)",
        R"(push "holder.inner._target" getVariable trace push "holder._name", "box" setVariable)" "\n" + show,
        R"(push "child.vxb", 1, "box" getVariable push "loadMovie" callMethod pop)",
        show + " stop",
    }).build();
    EXPECT_EQ(run(movie, 5), "/holder/inner\n/box/inner\n/box/inner\n");
}

}  // namespace
}  // namespace vexa
