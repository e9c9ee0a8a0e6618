// Runs `vexa run` on movies that load variables and movies from local files beside them:
// variables into a level and a clip with their data events, movies into levels that
// replace, unload and take the place of level 0, and a level that arrives a piece a tick.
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

// Copies the characters as raw bytes for write, with no terminator added.
std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

using LocalLoads = test::LoadRun;

TEST_F(LocalLoads, VariablesReachALevelAndAClipBesideTheMovieAndRaiseTheirDataEvents) {
    // The subfolder holds a second variables file, loaded through a relative path that names a
    // folder.
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0700), 0);
    // The expected trace shows how this is decoded: %41 and + become A and a space, c with no
    // value traces as empty, and the pair with an empty name is dropped.
    write("vars.txt", bytesOf("a=1&b=%41+B&c&=skipped"));
    // The malformed escape in y gives an empty value in the clip's trace.
    write("sub/vars2.txt", bytesOf("x=hello%20there&y=%4G"));
    MovieBuilder movie(6);
    movie.frameSize(20, 20);
    TagList sprite;
    sprite.showFrame();
    movie.sprite(5, sprite);
    // The clip action under event flag 0x100 is the one the expected output shows running after
    // sub/vars2.txt reaches child.
    test::place2(movie, {.depth = 1,
                         .id = 5,
                         .name = "child",
                         .clipActions = test::clipActions(
                             {{0x100, R"(push "clip " push "x" getVariable add2 push "|" add2
                                        push "y" getVariable add2 push "|" add2 trace)"}})});
    // All loads are queued, so asked traces undefined before any file arrives. missing.txt, the
    // javascript: URL and the server path add nothing to the trace and write nothing to standard
    // error, because run requires standard error to stay empty.
    test::doAction(movie, R"code(
        push "_root" getVariable push "onData"
        defineFunction "" () {
            push "root " push "a" getVariable add2 push "|" add2 push "b" getVariable add2 push "|" add2
            push "c" getVariable add2 push "|" add2 trace
        }
        setMember
        push "missing.txt", "_level0" getURL2 128
        push "vars.txt", "_level0" getURL2 128
        push "sub/vars2.txt", 1, "child" getVariable push "loadVariables" callMethod pop
        push "javascript:alert(1)", "_level0" getURL2 128
        push "//server.example.com/share/vars.txt", "_level0" getURL2 128
        push "asked " push "a" getVariable typeOf add2 trace
    )code");
    movie.showFrame();
    // By the second frame, child already holds x, which is read here through a dotted path.
    test::doAction(movie, R"(push "later " push "child.x" getVariable add2 trace stop)");
    movie.showFrame();
    // The loaded data arrives before the second frame's action, and onData on the root traces
    // before the clip's event.
    EXPECT_EQ(run(movie.build(), 3), "asked undefined\nroot 1|A B||\nclip hello there||\nlater hello there\n");
}

TEST_F(LocalLoads, AMovieInALevelIsReplacedInPlaceAndUnloaded) {
    write("a.vxb", framesMovie({R"(push "name", "a" setVariable push "a 1 " push "_url" getVariable add2 trace)",
                                R"(push "a 2" trace stop)"}));
    write("b.vxb", framesMovie({R"(push "name", "b" setVariable push "b 1" trace stop)"}));
    const std::string show = R"(push "main " push "_level2.name" getVariable add2 trace)";
    // A load takes effect on the next tick. Frame 4 still shows a after asking for b, and the
    // empty URL in frame 6 unloads the level, so frame 7 finds _level2 undefined.
    const std::vector<uint8_t> movie = framesMovie({
        R"(push "a.vxb", "_level2" getURL2 0)",
        show,
        show,
        R"(push "b.vxb", "_level2" getURL2 0)" + show,
        show,
        R"(push "", "_level2" getURL2 0)",
        R"(push "main " push "_level2" getVariable typeOf add2 trace stop)",
    });
    EXPECT_EQ(run(movie, 8),
              "a 1 " + dir.file("a.vxb") + "\nmain a\na 2\nmain a\nmain a\nb 1\nmain b\nmain undefined\n");
}

TEST_F(LocalLoads, AMovieInAClipKeepsTheClipsPlaceAndGoesWithUnloadMovie) {
    write("child.vxb", framesMovie({R"(push "childVar", "set" setVariable
        push "child " push "_name" getVariable add2 push " " add2 push "_parent" getVariable add2 push " " add2
        push "_x" getVariable add2 trace)", R"(push "child 2" trace stop)"}));
    MovieBuilder movie(6);
    movie.frameSize(20, 20);
    TagList sprite;
    test::doAction(sprite, R"(push "old holder" trace stop)");
    sprite.showFrame();
    movie.sprite(5, sprite);
    // The child traces this 200-twip offset as an _x of 10.
    test::place2(movie, {.depth = 1, .id = 5, .matrix = test::translate(200, 0), .name = "holder"});
    const std::string show = R"(push "main " push "holder" getVariable typeOf add2 push " " add2
        push "holder.childVar" getVariable add2 trace)";
    const std::vector<std::string> frames = {
        R"(push "child.vxb", 1, "holder" getVariable push "loadMovie" callMethod pop)",
        show,
        show + R"( push 0, "holder" getVariable push "unloadMovie" callMethod pop)",
        show + " stop",
    };
    for (const std::string& text : frames) {
        test::doAction(movie, text);
        movie.showFrame();
    }
    // Holder's own sprite traces old holder on the first tick, before the load replaces it. The
    // loaded child keeps holder's name, parent and position. After unloadMovie, holder is still a
    // movieclip but childVar is gone.
    EXPECT_EQ(run(movie.build(), 5), "old holder\nchild holder _level0 10\nmain movieclip set\nchild 2\n"
                                     "main movieclip set\nmain movieclip \n");
}

TEST_F(LocalLoads, AClipRemovedWhileItsMovieArrivesStopsTheLoad) {
    // With 3000 bytes of padding per frame and 3100 bytes per tick, big.vxb arrives about one
    // frame each tick.
    write("big.vxb", framesMovie({R"(push "big 1" trace)", "", "", R"(push "big done" trace stop)"}, 3000));
    MovieBuilder movie = holderMovie({R"(push "big.vxb", 1, "holder" getVariable push "loadMovie" callMethod pop)"});
    test::doAction(movie, R"(push "loaded " push "holder._framesloaded" getVariable add2 trace)");
    movie.showFrame();
    // Removing depth 1 on the second frame takes holder away while big.vxb is still arriving; big
    // done never traces, which shows the load stopped with the clip.
    test::remove2(movie, 1);
    test::doAction(movie, R"(push "gone " push "holder" getVariable typeOf add2 trace)");
    movie.showFrame();
    movie.showFrame();
    test::doAction(movie, R"(push "end" trace stop)");
    movie.showFrame();
    EXPECT_EQ(run(movie.build(), 8, {"--bytes-per-tick", "3100"}), "big 1\nloaded 1\ngone undefined\nend\n");
}

TEST_F(LocalLoads, AMovieLoadedIntoLevelZeroTakesTheWholePlayer) {
    write("next.vxb", framesMovie({R"(push "new 1 " push "left" getVariable typeOf add2 trace)",
                                   R"(push "new 2" trace stop)"}));
    write("other.vxb", framesMovie({R"(push "other" trace)"}));
    // old 1 still traces in the same action. The level 0 load then replaces the whole player, so
    // other never traces, old 2 never runs, and left is undefined in the new movie.
    const std::vector<uint8_t> movie = framesMovie({
        R"(push "left", 1 setVariable push "other.vxb", "_level3" getURL2 0 push "next.vxb", "_level0" getURL2 0
           push "old 1" trace)",
        R"(push "old 2" trace)",
    });
    EXPECT_EQ(run(movie, 4), "old 1\nnew 1 undefined\nnew 2\n");
}

TEST_F(LocalLoads, ALevelArrivingAPieceATickShowsItsFramesAndBytesWhileTheMainTimelineRuns) {
    const std::vector<uint8_t> big = framesMovie({"", "", "", R"(push "big done" trace stop)"}, 3000);
    write("big.vxb", big);
    const std::string show = R"(push "loaded " push "_level1._framesloaded" getVariable add2 push " " add2
        push 0, "_level1" getVariable push "getBytesLoaded" callMethod add2 push "/" add2
        push 0, "_level1" getVariable push "getBytesTotal" callMethod add2 trace)";
    const std::vector<uint8_t> movie = framesMovie({R"(push "big.vxb", "_level1" getURL2 0)", show, show, show,
                                                    show, show, show + " stop"});
    const std::string total = "/" + std::to_string(big.size());
    // Each tick adds 3100 bytes, and frames loaded rises with them until the whole file is in. big
    // done traces on the tick the fourth frame arrives, before main's trace, and after that the
    // counts stay at the total.
    EXPECT_EQ(run(movie, 8, {"--bytes-per-tick", "3100"}),
              "loaded 1 3100" + total + "\nloaded 2 6200" + total + "\nloaded 3 9300" + total +
                  "\nbig done\nloaded 4 " + std::to_string(big.size()) + total + "\nloaded 4 " +
                  std::to_string(big.size()) + total + "\nloaded 4 " + std::to_string(big.size()) + total + "\n");
}

TEST_F(LocalLoads, AnImportWaitsForItsLibraryFileAndBindsWhenItArrives) {
    write("lib.vxb", test::boxLibrary());
    // lib.vxb loads and binds box within three ticks, so the sprite's frame traces in box before
    // main sees b as a movieclip.
    EXPECT_EQ(run(test::boxImporter("lib.vxb", "main"), 3), "in box\nmain movieclip\n");
    // A source that cannot be read keeps the movie waiting, its actions held back.
    EXPECT_EQ(run(test::boxImporter("missing.vxb", "main"), 3), "");
}

TEST_F(LocalLoads, BadLevelsAreRefusedAndAMovieReloadingItselfEveryFrameStaysBounded) {
    write("self.vxb", framesMovie({R"(push "self" trace push "self.vxb", "_level1" getURL2 0)"}));
    // Only _level1 is accepted here; the negative number, the one past the signed 32-bit range,
    // the large number and the non-number are all refused without a message.
    const std::vector<uint8_t> movie = framesMovie({
        R"(push "self.vxb", "_level-1" getURL2 0 push "self.vxb", "_level2147483648" getURL2 0
           push "self.vxb", "_level2130706430" getURL2 0 push "self.vxb", "_levelx" getURL2 0
           push "self.vxb", "_level1" getURL2 0 stop)",
    });
    // self.vxb reloads itself into _level1 each time it runs, so it traces once per tick from the
    // second tick on (four times in five ticks) and never repeats within a tick.
    EXPECT_EQ(run(movie, 5), "self\nself\nself\nself\n");

    // The same inside a clip: the movie replaces itself in its clip every tick.
    write("inclip.vxb", framesMovie({R"(push "in clip " push "_name" getVariable add2 trace
        push "inclip.vxb", 1, "this" getVariable push "loadMovie" callMethod pop)"}));
    MovieBuilder holder =
        holderMovie({R"(push "inclip.vxb", 1, "holder" getVariable push "loadMovie" callMethod pop stop)"});
    // Loading into this replaces the clip's contents a tick later while keeping the name holder,
    // so again there is one trace per tick after the first.
    EXPECT_EQ(run(holder.build(), 4), "in clip holder\nin clip holder\nin clip holder\n");
}

}  // namespace
}  // namespace vexa
