// Runs `vexa run` on movies with interval timers: ids, the virtual clock they fire on,
// once per frame for the fast ones, arguments, method calls, clearing from inside a call,
// and a target clip that goes away.
#include <gtest/gtest.h>

#include <string>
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

const std::string kMacros = R"(
    macro setInterval2(first, second) { second first push 2, "setInterval" callFunction }
    macro setInterval3(first, second, third) { third second first push 3, "setInterval" callFunction }
    macro clearInterval(id) { id push 1, "clearInterval" callFunction pop }
)";

class IntervalsRun : public ::testing::Test {
protected:
    // Frame i runs the i-th text (with the macros) in a 12 frames-per-second movie of the
    // version, optionally with a named sprite placed in frame 1 and removed in frame
    // `removeAt` (counted from 1); the output of that many ticks.
    std::string traced(int version, const std::vector<std::string>& frames, int ticks, int removeAt = 0) {
        MovieBuilder movie(version);
        movie.frameSize(20, 20);
        if (removeAt) {
            TagList sprite;
            sprite.showFrame();
            movie.sprite(5, sprite);
        }
        for (size_t i = 0; i < frames.size(); ++i) {
            if (removeAt && i == 0) test::place2(movie, {.depth = 1, .id = 5, .name = "child"});
            if (removeAt && static_cast<int>(i) + 1 == removeAt) test::remove2(movie, 1);
            test::doAction(movie, kMacros + frames[i]);
            movie.showFrame();
        }
        std::string path = dir.file("movie.vxb");
        EXPECT_TRUE(test::writeFile(path, movie.build()));
        CommandResult result = test::runCommand({kVexa, "run", path, "--frames", std::to_string(ticks)});
        EXPECT_EQ(result.status, 0) << result.err;
        return result.out;
    }
    TempDir dir;
};

TEST_F(IntervalsRun, AMethodFiresOnTheVirtualClockWhenItsPeriodHasPassed) {
    // 12 frames per second: frames at 0, 83, 166, 249 and 332 ms; the interval of 100 ms
    // fires between them, at its own times.
    const std::string frame = R"(
        push "o", 0, "Object" newObject setVariable
        push "o" getVariable push "tick"
        defineFunction "" ("x") { push "tick " getTime add2 push " " add2 push "x" getVariable add2 trace }
        setMember
        push "a", 100, "tick" push "o" getVariable push 4, "setInterval" callFunction trace
        stop
    )";
    EXPECT_EQ(traced(6, {frame}, 5), "1\ntick 100 a\ntick 200 a\ntick 300 a\ntick 400 a\n");
}

TEST_F(IntervalsRun, AFastIntervalFiresOncePerFrameAfterTheFrameScriptsUntilCleared) {
    const std::vector<std::string> frames = {
        R"(push "frame 1" trace
           defineFunction "f" ("x") { push "x" getVariable trace }
           push "a", 0 push "f" getVariable push 3, "setInterval" callFunction trace)",
        R"(push "frame 2" trace)",
        R"(push "frame 3" trace  clearInterval({push 1})
           setInterval2({push "f" getVariable}, {push 0}) trace)",
        R"(push "frame 4" trace  stop)",
    };
    // The frame that starts the movie fires none yet; the second interval has no argument;
    // ids are never given twice.
    EXPECT_EQ(traced(7, frames, 4), "frame 1\n1\nframe 2\na\nframe 3\n2\nundefined\nframe 4\nundefined\n");
}

TEST_F(IntervalsRun, ACallThatClearsItselfAndMakesAnotherGoesOnNextFrame) {
    const std::vector<std::string> frames = {
        R"(defineFunction "g" () { push "g" trace }
           defineFunction "f" () { push "f" trace  clearInterval({push 1})  setInterval2({push "g" getVariable}, {push 0}) trace }
           setInterval2({push "f" getVariable}, {push 0}) pop
           stop)",
    };
    EXPECT_EQ(traced(6, frames, 4), "f\n2\ng\ng\n");
}

TEST_F(IntervalsRun, AnIntervalOnARemovedClipStopsQuietly) {
    const std::vector<std::string> frames = {
        R"(push "child" getVariable push "tick"
           defineFunction "" () { push "tick" trace }
           setMember
           setInterval3({push "child" getVariable}, {push "tick"}, {push 0}) pop)",
        R"(push "frame 2" trace)",
        R"(push "frame 3" trace  stop)",
    };
    EXPECT_EQ(traced(6, frames, 4, 3), "frame 2\ntick\nframe 3\n");
}

TEST_F(IntervalsRun, BadCallsMakeNothingAndVersionFiveHasNoIntervals) {
    const std::string frame = R"(
        push 0, "setInterval" callFunction trace
        push undefined push "f" push 2, "setInterval" callFunction trace
        setInterval2({push "o", 0, "Object" newObject setVariable push "o" getVariable}, {push 10}) trace
        push null, 1, "clearInterval" callFunction pop
        push "setInterval" getVariable typeof trace
        stop
    )";
    EXPECT_EQ(traced(7, {frame}, 2), "undefined\nundefined\nundefined\nfunction\n");
    EXPECT_EQ(traced(5, {R"(push "setInterval" getVariable typeof trace  push "clearInterval" getVariable typeof trace)"}, 1),
              "undefined\nundefined\n");
}

}  // namespace
}  // namespace vexa
