// What the player tells scripts outside the frame scripts: broadcasts to the listener
// lists of global objects, and interval calls that ask for a redraw.
#include <gtest/gtest.h>

#include <string>

#include "player/broadcasts.h"
#include "player/player.h"
#include "player/player_scripts.h"
#include "script/values/string_values.h"
#include "support/action_blocks.h"
#include "support/movie_builder.h"

namespace vexa {
namespace {

using test::MovieBuilder;

class ListeningPlayer : public Player {
public:
    void traceOutput(std::string_view text) override { traced += std::string(text) + "\n"; }
    void redrawNow() override { ++redraws; }
    std::string traced;
    int redraws = 0;
};

void start(Player& player, const std::string& frame, int version = 6) {
    MovieBuilder movie(version);
    movie.frameSize(20, 20);
    test::doAction(movie, frame);
    movie.showFrame();
    std::vector<uint8_t> bytes = movie.build();
    player.rootMovie().pushBytes(bytes.data(), bytes.size());
    player.rootMovie().processArrived();
}

// _global.Key as a broadcaster with one listener whose onKeyDown traces its argument.
const char* const kKeyListener = R"(
    push "_global" getVariable push "Key", 0, "Object" newObject setMember
    push "_global" getVariable push "Key" getMember push 1, "KelBroadcaster" getVariable push "initialize" callMethod pop
    push "l", 0, "Object" newObject setVariable
    push "l" getVariable push "onKeyDown"
    defineFunction "" ("k") { push "down " push "k" getVariable add2 trace }
    setMember
    push "l" getVariable push 1 push "_global" getVariable push "Key" getMember push "addListener" callMethod pop
    stop
)";

TEST(Broadcasts, AGlobalBroadcasterTellsItsListeners) {
    ListeningPlayer player;
    start(player, kKeyListener);
    ScriptValue key = makeString(player.scripts().engine, "A");
    EXPECT_TRUE(broadcastToGlobal(player, "Key", "onKeyDown", &key, 1));
    EXPECT_EQ(player.traced, "down A\n");
    // A listener without the method still counts as reached; no such global object:
    // nobody hears, nothing breaks.
    EXPECT_TRUE(broadcastToGlobal(player, "Key", "onKeyUp", nullptr, 0));
    EXPECT_FALSE(broadcastToGlobal(player, "Mouse", "onMouseDown", nullptr, 0));
    EXPECT_EQ(player.traced, "down A\n");
}

TEST(Broadcasts, AnIntervalThatAsksForARedrawGetsOneAfterItsCall) {
    ListeningPlayer player;
    start(player, R"(
        defineFunction "f" () { push "f" trace  push 0, "updateAfterEvent" callFunction pop }
        defineFunction "g" () { push "g" trace }
        push 0 push "f" getVariable push 2, "setInterval" callFunction pop
        push 0 push "g" getVariable push 2, "setInterval" callFunction pop
        stop
    )");
    player.frameStep();
    player.frameStep();
    EXPECT_EQ(player.traced, "f\ng\nf\ng\n");
    EXPECT_EQ(player.redraws, 2);
    EXPECT_FALSE(player.redrawAfterEvent);
}

}  // namespace
}  // namespace vexa
