// Runs `vexa run` on movies that load movies through a MovieClipLoader: the events its
// listeners hear while a movie arrives a piece a tick, failures, getProgress, unloadClip
// and loads into level numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "load_runs.h"
#include "support/action_blocks.h"
#include "support/movie_builder.h"

namespace vexa {
namespace {

using test::framesBuilder;
using test::framesMovie;
using test::MovieBuilder;

// A movie of version 7 with an empty clip named holder whose frames run the texts.
std::vector<uint8_t> holderMovie(const std::vector<std::string>& frames, int version = 7) {
    return test::holderMovie(frames, version).build();
}

// Text that gives object.event a function of the parameters that traces the event's
// name, then each parameter after a space (a parameter named "t.v" traces member v of
// the first parameter).
std::string tracer(const std::string& object, const std::string& event, const std::vector<std::string>& params,
                   const std::string& label) {
    std::string list;
    std::string body = "push \"" + label + "\"";
    for (const std::string& param : params) {
        const size_t dot = param.find('.');
        if (dot == std::string::npos) {
            list += (list.empty() ? "\"" : ", \"") + param + "\"";
            body += " push \" \" add2 push \"" + param + "\" getVariable add2";
        } else {
            body += " push \" \" add2 push \"" + param.substr(0, dot) + "\" getVariable push \"" +
                    param.substr(dot + 1) + "\" getMember add2";
        }
    }
    return "push \"" + object + "\" getVariable push \"" + event + "\" defineFunction \"\" (" + list + ") { " + body +
           " trace } setMember\n";
}

// A loader l whose own members trace every event it hears.
const std::string kTracedLoader = "push \"l\", 0, \"MovieClipLoader\" newObject setVariable\n" +
                                  tracer("l", "onLoadStart", {"t"}, "start") +
                                  tracer("l", "onLoadProgress", {"t", "a", "b"}, "progress") +
                                  tracer("l", "onLoadComplete", {"t"}, "complete") +
                                  tracer("l", "onLoadInit", {"t", "t.childVar"}, "init") +
                                  tracer("l", "onLoadError", {"t", "e"}, "error");

std::string loadClip(const std::string& url, const std::string& targetPush) {
    return "\n" + targetPush + " push \"" + url + "\", 2, \"l\" getVariable push \"loadClip\" callMethod\n";
}

using MovieClipLoaderRun = test::LoadRun;

TEST_F(MovieClipLoaderRun, ListenersHearTheEventsInOrderWhileTheMovieArrivesAPieceATick) {
    const std::vector<uint8_t> child =
        framesMovie({R"(push "childVar", "set" setVariable push "child 1" trace)", R"(push "child 2" trace)",
                     R"(push "child 3" trace stop)"},
                    3000);
    write("child.vxb", child);
    const std::string total = std::to_string(child.size());
    // A second listener hears the same events after the loader itself; one removed hears none.
    const std::string listeners = R"(push "o", 0, "Object" newObject setVariable
        push "gone", 0, "Object" newObject setVariable)" "\n" +
                                  tracer("o", "onLoadComplete", {"t"}, "listener complete") +
                                  tracer("gone", "onLoadComplete", {"t"}, "removed listener") +
                                  R"(push "o" getVariable push 1, "l" getVariable push "addListener" callMethod pop
        push "gone" getVariable push 1, "l" getVariable push "addListener" callMethod pop
        push "gone" getVariable push 1, "l" getVariable push "removeListener" callMethod pop)";
    // While the loader fetches, the clip's byte counts and getProgress follow its progress.
    const std::string bytesShown = R"(push "main " push 0, "holder" getVariable push "getBytesLoaded" callMethod add2
        push "/" add2 push 0, "holder" getVariable push "getBytesTotal" callMethod add2 push " " add2
        push "holder" getVariable push 1, "l" getVariable push "getProgress" callMethod push "bytesLoaded" getMember add2
        trace)";
    const std::vector<uint8_t> movie = holderMovie({
        kTracedLoader + listeners + loadClip("child.vxb", R"(push "holder" getVariable)") + "trace",
        bytesShown,
        bytesShown,
        R"(push "main 4 " push "holder.childVar" getVariable add2 trace stop)",
    });
    EXPECT_EQ(run(movie, 6, {"--bytes-per-tick", "3100"}),
              "true\nstart _level0.holder\nprogress _level0.holder 3100 " + total +
                  "\nchild 1\nmain 3100/" + total + " 3100\nprogress _level0.holder 6200 " + total +
                  "\nchild 2\nmain 6200/" + total + " 6200\nprogress _level0.holder " + total + " " + total +
                  "\ncomplete _level0.holder\nlistener complete _level0.holder\nchild 3\nmain 4 set\n"
                  "init _level0.holder set\n");
}

TEST_F(MovieClipLoaderRun, FailuresTellWhetherAnyByteCame) {
    const std::vector<uint8_t> whole = framesMovie({R"(push "part" trace)", ""}, 3000);
    write("truncated.vxb", std::vector<uint8_t>(whole.begin(), whole.begin() + 3100));
    write("broken.vxb", std::vector<uint8_t>{'N', 'O', 'T', 7, 40, 0, 0, 0, 1, 2, 3});
    const std::vector<uint8_t> movie = holderMovie({
        kTracedLoader + loadClip("missing.vxb", R"(push "holder" getVariable)") + "pop" +
            loadClip("http://server.example/none.vxb", "push 4") + "pop" +
            loadClip("truncated.vxb", "push \"_level3\"") + "pop" + loadClip("broken.vxb", "push 5") + "pop" +
            loadClip("any.vxb", R"(push "nowhere")") + "trace" + loadClip("any.vxb", "push -1") + "trace" +
            loadClip("any.vxb", "push 2147483648") + "trace",
        R"(push "main 2" trace stop)",
    });
    // A level's events wait for its root clip, which comes with its first frame: a broken
    // movie never makes one. A truncated movie keeps what came and plays it.
    EXPECT_EQ(run(movie, 3), "false\nfalse\nfalse\nstart undefined\nprogress undefined 0 0\n"
                             "error _level0.holder URLNotFound\nerror undefined URLNotFound\n"
                             "error undefined LoadNeverCompleted\npart\nmain 2\nstart _level3\nprogress _level3 3100 " +
                                 std::to_string(whole.size()) + "\nerror _level3 LoadNeverCompleted\n");
}

TEST_F(MovieClipLoaderRun, GetProgressUnloadClipAndLevelNumbers) {
    const std::vector<uint8_t> child =
        framesMovie({R"(push "childVar", "in level" setVariable push "level child" trace)", "stop"});
    write("child.vxb", child);
    const std::string progress = R"(push 2, 1, "l" getVariable push "getProgress" callMethod storeRegister 0
        push "bytesLoaded" getMember push " of " add2 push r:0, "bytesTotal" getMember add2 trace)";
    const std::vector<uint8_t> movie = holderMovie({
        kTracedLoader + loadClip("child.vxb", "push 2") + "pop" + loadClip("child.vxb", R"(push "holder")") + "pop",
        progress,
        R"(push 2, 1, "l" getVariable push "unloadClip" callMethod trace
           push "holder" getVariable push 1, "l" getVariable push "unloadClip" callMethod pop)",
        R"(push "after " push "_level2" getVariable typeOf add2 push " " add2 push "holder.childVar" getVariable add2
           trace stop)",
    });
    const std::string size = std::to_string(child.size());
    EXPECT_EQ(run(movie, 5), "start _level0.holder\nprogress _level0.holder " + size + " " + size +
                                 "\ncomplete _level0.holder\nlevel child\nlevel child\n" + size + " of " + size +
                                 "\nstart _level2\nprogress _level2 " + size + " " + size +
                                 "\ncomplete _level2\ninit _level2 in level\ninit _level0.holder in level\n"
                                 "true\nafter undefined undefined\n");
}

TEST_F(MovieClipLoaderRun, ACompressedMovieCountsItsInflatedBytesAndACutOneNeverCompletes) {
    const MovieBuilder child = framesBuilder({R"(push "childVar", "zipped" setVariable stop)"}, 2000);
    const std::vector<uint8_t> image = child.build();
    const std::vector<uint8_t> packed = child.build(true);
    ASSERT_LT(packed.size(), image.size());
    write("packed.vxb", packed);
    write("cut.vxb", std::vector<uint8_t>(packed.begin(), packed.begin() + packed.size() / 2));
    const std::vector<uint8_t> movie = holderMovie({
        kTracedLoader + loadClip("packed.vxb", "push 2") + "pop" + loadClip("cut.vxb", "push 3") + "pop",
        R"(push "main 2" trace stop)",
    });
    const std::string size = std::to_string(image.size());
    // The cut movie never completes its first frame, so its level gets no root clip; what
    // it inflated (N below) depends on the compressor.
    std::string out = run(movie, 3);
    const size_t inflated = out.find("progress undefined ") + 19;
    out.replace(inflated, out.find(' ', inflated) - inflated, "N");
    EXPECT_EQ(out, "start undefined\nprogress undefined N " + size +
                       "\nerror undefined LoadNeverCompleted\nmain 2\nstart _level2\nprogress _level2 " + size +
                       " " + size + "\ncomplete _level2\ninit _level2 zipped\n");
}

TEST_F(MovieClipLoaderRun, AMovieReloadingItselfIntoItsLevelEveryFrameStaysBounded) {
    const std::vector<uint8_t> self = framesMovie({kTracedLoader + loadClip("self.vxb", "push 1") + "pop"}, 0, 7);
    write("self.vxb", self);
    const std::string size = std::to_string(self.size());
    // Each tick the level's own loader replaces it: one round of events a tick, no more.
    std::string rounds;
    for (int round = 0; round < 3; ++round) {
        rounds += "start _level1\nprogress _level1 " + size + " " + size + "\ncomplete _level1\ninit _level1 undefined\n";
    }
    EXPECT_EQ(run(holderMovie({kTracedLoader + loadClip("self.vxb", "push 1") + "pop stop"}), 4), rounds);
}

TEST_F(MovieClipLoaderRun, CodeBeforeVersionSevenSeesNoLoaderMethods) {
    const std::vector<uint8_t> movie = holderMovie(
        {R"(push "l", 0, "MovieClipLoader" newObject setVariable push "l.loadClip" getVariable typeOf trace
            push "l.addListener" getVariable typeOf trace stop)"},
        6);
    EXPECT_EQ(run(movie, 1), "undefined\nundefined\n");
}

}  // namespace
}  // namespace vexa
