// What a Player asks of its host and what movies ask of the host through it: host
// commands sent as load requests, unloading a level with an empty request, and the
// slow-script question under the host's time-out clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/player.h"
#include "player/player_scripts.h"
#include "support/action_blocks.h"
#include "support/movie_builder.h"
#include "support/timeline_tags.h"

namespace vexa {
namespace {

using test::MovieBuilder;
using test::TagList;

// Records the host operations; its time-out clock moves `step` at every reading.
class RecordingPlayer : public Player {
public:
    void quitHost() override { calls.push_back("quit"); }
    void setFullScreen(bool on) override { calls.push_back(std::string("fullscreen ") + (on ? "on" : "off")); }
    void showMenuBar(bool shown) override { calls.push_back(std::string("menu ") + (shown ? "shown" : "hidden")); }
    void execProgram(std::string_view name) override { calls.push_back("exec " + std::string(name)); }
    void stageLayoutChanged() override { calls.push_back("layout"); }
    void traceOutput(std::string_view text) override { traced += std::string(text) + "\n"; }
    uint32_t watchdogMilliseconds() override { return watchdog += step; }
    bool askAbortScript() override {
        ++questions;
        return abortAnswer;
    }

    std::vector<std::string> calls;
    std::string traced;
    uint32_t watchdog = 0;
    uint32_t step = 0;
    int questions = 0;
    bool abortAnswer = true;
};

void play(Player& player, const std::vector<uint8_t>& bytes, int ticks) {
    MovieStream& root = player.rootMovie();
    root.pushBytes(bytes.data(), bytes.size());
    for (int i = 0; i < ticks; ++i) player.tick();
}

// A one-frame movie running the text.
std::vector<uint8_t> frameScript(std::string_view text) {
    MovieBuilder movie(6);
    movie.frameSize(100, 100);
    test::doAction(movie, text);
    movie.showFrame();
    return movie.build();
}

TEST(HostOperations, HostCommandsFromAMovieReachTheHost) {
    struct Case {
        const char* script;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {R"(getURL "TWCommand:quit", "")", {"quit"}},
        {R"(getURL "twcommand:FullScreen", "YES")", {"fullscreen on"}},
        {R"(getURL "TWCommand:fullscreen", "0")", {"fullscreen off"}},
        {R"(push "TWCommand:showmenu", "false" getURL2 0)", {"menu hidden"}},
        {R"(getURL "TWCommand:exec", "tool.sh")", {"exec tool.sh"}},
        {R"(getURL "TWCommand:allowscale", "false")", {"layout"}},
        {R"(getURL "TWCommand:launch", "x"  getURL "http://example.com/", "_blank")", {}},
    };
    for (const Case& c : cases) {
        RecordingPlayer player;
        play(player, frameScript(c.script), 1);
        EXPECT_EQ(player.calls, c.calls) << c.script;
    }
}

TEST(HostOperations, StageCommandsChangeThePlayersStageSettings) {
    RecordingPlayer player;
    player.stageScale.scaleMode = kScaleExactFit | composition::kAlignLeft;
    play(player, frameScript(R"(getURL "TWCommand:allowscale", "false"  getURL "TWCommand:trapallkeys", "true")"), 1);
    EXPECT_EQ(player.stageScale.scaleMode, kScaleNoScale);
    EXPECT_TRUE(player.trapAllKeys);
    StageLayout layout = player.stageLayout(300, 200);
    EXPECT_EQ(layout.scaleMode, kScaleNoScale);
    EXPECT_EQ(layout.clientWidth, 300);
    EXPECT_EQ(layout.clientHeight, 200);
    EXPECT_TRUE(player.hostCommand("TWCommand:AllowScale", "1"));
    EXPECT_EQ(player.stageScale.scaleMode, kScaleShowAll);
    EXPECT_FALSE(player.hostCommand("TWCommand:nothing", "1"));
}

TEST(HostOperations, AnEmptyRequestUnloadsTheLevelItNames) {
    // Frame 1 unloads its own movie while its script runs; the player then stops.
    MovieBuilder movie(6);
    movie.frameSize(100, 100);
    test::defineShape(movie, 1);
    test::place2(movie, {.depth = 1, .id = 1});
    test::doAction(movie, R"(push "before" trace  push "", "_level0" getURL2 0  push "after" trace)");
    movie.showFrame();
    test::doAction(movie, R"(push "frame 2" trace)");
    movie.showFrame();
    RecordingPlayer player;
    play(player, movie.build(), 3);
    EXPECT_EQ(player.traced, "before\nafter\n");
    EXPECT_FALSE(player.started);
    EXPECT_EQ(player.rootMovie().totalLength, -1);
    EXPECT_EQ(player.displayList.root.firstChild, nullptr);
    EXPECT_EQ(levelOfTarget("_LEVEL12"), 12);
    for (const char* notALevel : {"_level", "_level1a", "level1", "_level-1", "_level99999999999"}) {
        EXPECT_EQ(levelOfTarget(notALevel), -1) << notALevel;
    }
}

TEST(HostOperations, AMovieUnloadedByItsOwnScriptsLeavesNothingOfItBehind) {
    // A clip's load event runs two record blocks and the frame has one more block; the
    // first unloads the movie while the others wait in the queues, holding code of its
    // buffer. What the movie queued goes with it (the leak checker and ASan watch the
    // buffer).
    TagList sprite;
    sprite.showFrame();
    MovieBuilder movie(6);
    movie.frameSize(100, 100);
    movie.sprite(5, sprite);
    test::place2(movie, {.depth = 1,
                         .id = 5,
                         .clipActions = test::clipActions({{0x1, R"(push "load 1" trace  push "", "_level0" getURL2 0  push "still running" trace)"},
                                                           {0x1, R"(push "load 2" trace)"}})});
    test::doAction(movie, R"(push "frame" trace)");
    movie.showFrame();
    RecordingPlayer player;
    play(player, movie.build(), 2);
    EXPECT_EQ(player.traced, "load 1\nstill running\n");
    EXPECT_FALSE(player.started);

    // The level plays again when a movie is loaded into it afterwards.
    play(player, frameScript(R"(push "next movie" trace)"), 1);
    EXPECT_EQ(player.traced, "load 1\nstill running\nnext movie\n");
}

TEST(HostOperations, TheSlowScriptQuestionFollowsTheHostsAnswer) {
    // A loop of about two million instructions under a one-second limit; every reading of
    // the time-out clock moves it 600 ms, so the question comes every other test.
    MovieBuilder movie(7);
    movie.frameSize(100, 100);
    test::scriptLimits(movie, 256, 1);
    test::doAction(movie, R"(
        push "n", 0 setVariable
        again:
        push "n", "n" getVariable push 1 add2 setVariable
        push "n" getVariable push 200000 less2 if again
        push "finished" trace
    )");
    test::doAction(movie, R"(push "second block" trace)");
    movie.showFrame();
    for (bool abort : {false, true}) {
        RecordingPlayer player;
        player.step = 600;
        player.abortAnswer = abort;
        play(player, movie.build(), 1);
        EXPECT_GE(player.questions, 1);
        EXPECT_EQ(player.traced, abort ? "" : "finished\nsecond block\n");
    }
}

}  // namespace
}  // namespace vexa
