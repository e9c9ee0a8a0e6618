// Runs `vexa run` on movies whose scripts trace what happens: frame scripts and timeline
// variables, timeline control, init actions, sprites and their clip events, the order
// of one tick's actions, clip properties and paths, the script limits, and where the
// trace output goes.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/action_blocks.h"
#include "support/movie_builder.h"
#include "support/temp_dir.h"
#include "support/timeline_tags.h"

namespace vexa {
namespace {

using test::CommandResult;
using test::MovieBuilder;
using test::TagList;
using test::TempDir;

const std::string kVexa = VEXA_BINARY;

// Frame i of a main timeline runs the i-th text; labels[i], when not empty, labels it.
MovieBuilder framesMovie(int version, const std::vector<std::string_view>& frames,
                         const std::vector<std::string>& labels = {}) {
    MovieBuilder movie(version);
    movie.frameSize(100, 100);
    for (size_t i = 0; i < frames.size(); ++i) {
        if (i < labels.size() && !labels[i].empty()) test::frameLabel(movie, labels[i]);
        if (!frames[i].empty()) test::doAction(movie, frames[i]);
        movie.showFrame();
    }
    return movie;
}

class ScriptRun : public ::testing::Test {
protected:
    // Writes the movie and runs it for the ticks with the extra options.
    CommandResult run(const MovieBuilder& movie, int ticks, std::vector<std::string> options = {}) {
        std::string path = dir.file("movie.vxb");
        EXPECT_TRUE(test::writeFile(path, movie.build()));
        std::vector<std::string> argv{kVexa, "run", path, "--frames", std::to_string(ticks)};
        argv.insert(argv.end(), options.begin(), options.end());
        return test::runCommand(argv);
    }
    std::string traced(const MovieBuilder& movie, int ticks, std::vector<std::string> options = {}) {
        CommandResult result = run(movie, ticks, std::move(options));
        EXPECT_EQ(result.status, 0) << result.err;
        return result.out;
    }
    TempDir dir;
};

TEST_F(ScriptRun, FrameScriptsKeepTheirVariablesOnTheTimeline) {
    MovieBuilder movie = framesMovie(7, {
        R"(push "x", 5 setVariable  push "x" getVariable trace)",
        R"(push "x" getVariable trace)",
        R"(push "x", "x" getVariable increment setVariable  push "x" getVariable trace)",
    });
    EXPECT_EQ(traced(movie, 3), "5\n5\n6\n");
    // The timeline loops: frame 1 sets x again.
    EXPECT_EQ(traced(movie, 5), "5\n5\n6\n5\n5\n");
}

TEST_F(ScriptRun, TimelineControlAcrossFrames) {
    struct Case {
        const char* name;
        std::vector<std::string_view> frames;
        std::vector<std::string> labels;
        int ticks;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"stop holds the frame", {R"(push "a" trace stop)", R"(push "b" trace)"}, {}, 4, "a\n"},
        {"gotoAndStop by number",
         {R"(push "a" trace  push 3 gotoFrame2 0)", R"(push "b" trace)", R"(push "c" trace)"}, {}, 5, "a\nc\n"},
        {"gotoAndPlay a label loops back",
         {R"(push "a" trace)", R"(push "b" trace)", R"(push "c" trace)", R"(push "d" trace  push "back" gotoFrame2 1)"},
         {"", "", "back", ""}, 6, "a\nb\nc\nd\nc\nd\nc\nd\nc\n"},
        {"goToLabel stops there", {R"(push "a" trace  goToLabel "end")", R"(push "b" trace)", R"(push "e" trace)"},
         {"", "", "END"}, 4, "a\ne\n"},
        {"a missing label does nothing", {R"(push "a" trace  goToLabel "none")", R"(push "b" trace)"}, {}, 2, "a\nb\n"},
        {"gotoFrame is 0-based and stops", {R"(gotoFrame 2)", R"(push "b" trace)", R"(push "c" trace)"}, {}, 3, "c\n"},
        {"nextFrame steps and stops", {R"(push "a" trace nextFrame)", R"(push "b" trace)", R"(push "c" trace)"}, {}, 3,
         "a\nb\n"},
        {"prevFrame steps back and stops", {R"(push "a" trace)", R"(push "b" trace prevFrame)"}, {}, 4, "a\nb\na\n"},
        {"play after a stop in the same block", {R"(push "a" trace stop play)", R"(push "b" trace)"}, {}, 2, "a\nb\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(traced(framesMovie(7, c.frames, c.labels), c.ticks), c.expected);
    }
}

TEST_F(ScriptRun, CallRunsAnotherFramesActionsNow) {
    MovieBuilder movie = framesMovie(7, {
        R"(push "a" trace  push "sub" call  push "back" trace  stop)",
        R"(push "sub frame" trace)",
    }, {"", "sub"});
    EXPECT_EQ(traced(movie, 3), "a\nsub frame\nback\n");
}

TEST_F(ScriptRun, InitActionsRunOnceBeforeTheFrameActions) {
    TagList sprite;
    sprite.showFrame();
    MovieBuilder movie(7);
    movie.frameSize(100, 100);
    movie.sprite(5, sprite);
    test::doAction(movie, R"(push "frame 1" trace)");
    test::initAction(movie, 5, R"(push "init" trace)");
    movie.showFrame();
    test::doAction(movie, R"(push "frame 2" trace)");
    movie.showFrame();
    EXPECT_EQ(traced(movie, 4), "init\nframe 1\nframe 2\nframe 1\nframe 2\n");
}

// A two-frame sprite placed in frame 1 of a two-frame main timeline; both trace their
// frames, and the placement's clip-action records trace load and enterFrame.
MovieBuilder spriteMovie(int version, std::string_view spriteFrame1) {
    TagList sprite;
    test::doAction(sprite, spriteFrame1);
    sprite.showFrame();
    test::doAction(sprite, R"(push "sprite 2" trace)");
    sprite.showFrame();
    MovieBuilder movie(version);
    movie.frameSize(100, 100);
    movie.sprite(5, sprite);
    test::place2(movie, {.depth = 1,
                         .id = 5,
                         .name = "child",
                         .clipActions = test::clipActions(
                             {{0x1, R"(push "load" trace)"}, {0x2, R"(push "enterFrame" trace)"}}, version)});
    test::doAction(movie, R"(push "main 1" trace)");
    movie.showFrame();
    test::doAction(movie, R"(push "main 2" trace)");
    movie.showFrame();
    return movie;
}

TEST_F(ScriptRun, SpriteFramesAndClipEventsInTheOrderOfOneTick) {
    // Tick 1: the placement fires load, the sprite's first frame runs at once, then the
    // main timeline's block. Later ticks: the child advances first (enterFrame, then its
    // frame), the main timeline last.
    MovieBuilder movie = spriteMovie(6, R"(push "sprite 1" trace)");
    EXPECT_EQ(traced(movie, 3),
              "load\nsprite 1\nmain 1\n"
              "enterFrame\nsprite 2\nmain 2\n"
              "enterFrame\nsprite 1\nmain 1\n");
}

TEST_F(ScriptRun, TheRecordRunsBeforeTheHandlerMethodFromVersionSixOn) {
    // The sprite's first frame gives its clip an onEnterFrame method.
    const char* defineHandler = R"(
        push "onEnterFrame"
        defineFunction "" () { push "method" trace }
        setVariable
    )";
    EXPECT_EQ(traced(spriteMovie(6, defineHandler), 2), "load\nmain 1\nenterFrame\nmethod\nsprite 2\nmain 2\n");
    // A version 5 clip never gets handler calls.
    EXPECT_EQ(traced(spriteMovie(5, defineHandler), 2), "load\nmain 1\nenterFrame\nsprite 2\nmain 2\n");
    // Deleting the method stops the calls.
    const char* defineAndDelete = R"(
        push "onEnterFrame"
        defineFunction "" () { push "method" trace  push "onEnterFrame" delete2 pop }
        setVariable
    )";
    EXPECT_EQ(traced(spriteMovie(6, defineAndDelete), 3),
              "load\nmain 1\nenterFrame\nmethod\nsprite 2\nmain 2\nenterFrame\nmain 1\n");
}

TEST_F(ScriptRun, ARemovedClipRunsItsUnloadBlockAndItsVariablesGo) {
    // The sprite keeps a variable holding an object that points back at the clip; the
    // clip is removed in frame 2 (the sanitizer build would report what is left).
    TagList sprite;
    test::doAction(sprite, R"(
        push "self", "this" getVariable setVariable
        push "n", 3 setVariable
        push "n" getVariable trace
    )");
    sprite.showFrame();
    MovieBuilder movie(6);
    movie.frameSize(100, 100);
    movie.sprite(5, sprite);
    test::place2(movie, {.depth = 1, .id = 5, .clipActions = test::clipActions({{0x4, R"(push "unload", "n" getVariable add2 trace)"}})});
    movie.showFrame();
    test::remove2(movie, 1);
    test::doAction(movie, R"(push "removed" trace  stop)");
    movie.showFrame();
    EXPECT_EQ(traced(movie, 3), "3\nunload3\nremoved\n");
}

TEST_F(ScriptRun, ClipPropertiesAndPathsByVersion) {
    TagList ball;
    ball.showFrame();
    const char* script = R"(
        push "ball._x", 15 setVariable
        push "ball._x" getVariable trace
        push "ball" getVariable push "_rotation", 270 setMember
        push "ball._rotation" getVariable trace
        push "ball._target" getVariable trace
        push "/ball:v", "deep" setVariable
        push "ball.v" getVariable trace
        push "BALL._x" getVariable trace
    )";
    // Names ignore case before version 7.
    const std::pair<int, const char*> cases[] = {{5, "15\n-90\n/ball\ndeep\n15\n"},
                                                 {6, "15\n-90\n/ball\ndeep\n15\n"},
                                                 {7, "15\n-90\n/ball\ndeep\nundefined\n"}};
    for (const auto& [version, expected] : cases) {
        SCOPED_TRACE(version);
        MovieBuilder movie(version);
        movie.frameSize(100, 100);
        movie.sprite(5, ball);
        test::place2(movie, {.depth = 1, .id = 5, .name = "ball"});
        test::doAction(movie, script);
        movie.showFrame();
        EXPECT_EQ(traced(movie, 1), expected);
    }
}

TEST_F(ScriptRun, AnEndlessLoopIsAbortedAfterTheTimeOutAndTheMovieGoesOn) {
    MovieBuilder movie(7);
    movie.frameSize(100, 100);
    test::scriptLimits(movie, 256, 1);
    test::doAction(movie, R"(push "before" trace  top: jump top)");
    test::doAction(movie, R"(push "dropped with the queues" trace)");
    movie.showFrame();
    test::doAction(movie, R"(push "next frame" trace  stop)");
    movie.showFrame();
    CommandResult result = run(movie, 3, {"--slow-script", "abort"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "before\nnext frame\n");
}

TEST_F(ScriptRun, TimeAndChanceComeFromTheHeadlessHost) {
    // getTimer counts on the virtual clock: one frame interval (83 ms at 12 frames a
    // second) per tick, standing still while a script runs.
    MovieBuilder movie(7);
    movie.frameSize(100, 100).frameRate(12 << 8);
    const char* frame = R"(getTime trace  push 1000 randomNumber trace  push 1000 randomNumber trace  getTime trace)";
    for (int i = 0; i < 3; ++i) {
        test::doAction(movie, frame);
        movie.showFrame();
    }
    std::vector<std::string> lines;
    std::string first = traced(movie, 3);
    for (size_t at = 0; at < first.size();) {
        size_t end = first.find('\n', at);
        lines.push_back(first.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(lines.size(), 12u) << first;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[4 * i], std::to_string(83 * i));
        EXPECT_EQ(lines[4 * i + 3], std::to_string(83 * i));
    }
    // The same movie and options give the same output; another seed other numbers.
    EXPECT_EQ(traced(movie, 3), first);
    EXPECT_EQ(traced(movie, 3, {"--seed", "7"}), traced(movie, 3, {"--seed", "7"}));
    EXPECT_NE(traced(movie, 3, {"--seed", "7"}), first);
    EXPECT_EQ(run(movie, 1, {"--seed", "-1"}).status, 1);
}

TEST_F(ScriptRun, EndlessRecursionStopsTheWholeScript) {
    MovieBuilder movie(7);
    movie.frameSize(100, 100);
    test::scriptLimits(movie, 64, 10);
    test::doAction(movie, R"(
        push "depth", 0 setVariable
        defineFunction "f" () { push "depth", "depth" getVariable increment setVariable  push 0, "f" callFunction pop }
        push 0, "f" callFunction pop
        push "not reached" trace
    )");
    movie.showFrame();
    test::doAction(movie, R"(push "depth" getVariable trace  stop)");
    movie.showFrame();
    // The block's own context counts among the 64 open contexts: 63 calls get in.
    EXPECT_EQ(traced(movie, 2), "63\n");
}

TEST_F(ScriptRun, TraceFileTakesTheOutputInsteadOfStdout) {
    MovieBuilder movie = framesMovie(7, {R"(push "one" trace)", R"(push "two" trace  push 2.5 trace)"});
    std::string traceFile = dir.file("trace.txt");
    CommandResult result = run(movie, 2, {"--trace-file", traceFile});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    std::vector<uint8_t> written = test::readFile(traceFile);
    EXPECT_EQ(std::string(written.begin(), written.end()), "one\ntwo\n2.5\n");
}

TEST_F(ScriptRun, BadScriptOptionsAreUsageErrors) {
    MovieBuilder movie = framesMovie(7, {R"(push "x" trace)"});
    CommandResult bad = run(movie, 1, {"--slow-script", "maybe"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "vexa: --slow-script takes abort or continue (see vexa --help)\n");
    CommandResult unwritable = run(movie, 1, {"--trace-file", dir.file("no/such/dir/trace.txt")});
    EXPECT_EQ(unwritable.status, 2);
    EXPECT_EQ(unwritable.out, "");
}

}  // namespace
}  // namespace vexa
