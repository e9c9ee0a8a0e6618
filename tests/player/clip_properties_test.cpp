// Clip properties from scripts: units and rounding of each property, the script transform
// cache and the recomposed matrix, ignored writes, legacy numeric code, the player-wide
// settings, and what a write does to the clip on the stage.
#include <string>

#include "movie/display_object.h"
#include "player/player_fixture.h"
#include "script/objects/property_table.h"

namespace vexa::test {
namespace {

// Frame 1 holds a sprite "ball" showing a 10 x 10 pixel square at (10, 20), an empty
// sprite "empty", and runs the script.
MovieBuilder ballMovie(int version, const std::string& script) {
    MovieBuilder movie(version);
    defineShape(movie, 1, Rect{0, 200, 0, 200});
    TagList ball;
    place2(ball, {.depth = 1, .id = 1});
    ball.showFrame();
    movie.sprite(2, ball);
    TagList empty;
    empty.showFrame();
    movie.sprite(3, empty);
    place2(movie, {.depth = 1, .id = 2, .matrix = translate(200, 400), .name = "ball"});
    place2(movie, {.depth = 2, .id = 3, .name = "empty"});
    doAction(movie, script);
    movie.showFrame();
    return movie;
}

// ball.NAME as the dot syntax reads and writes it.
std::string read(const std::string& name) { return "push \"ball\" getVariable push \"" + name + "\" getMember trace\n"; }
std::string write(const std::string& name, const std::string& value) {
    return "push \"ball\" getVariable push \"" + name + "\", " + value + " setMember\n";
}

class ClipProperties : public PlayerTest {
protected:
    DisplayObject* ball() { return player.rootMovie().clip->firstChild; }
};

TEST_F(ClipProperties, UnitsAndRounding) {
    struct Case {
        const char* name;
        std::string script;
        const char* expected;
    };
    const Case cases[] = {
        {"position in pixels", read("_x") + read("_y"), "10\n20"},
        {"a position truncated to twips", write("_x", "12.37") + read("_x") + write("_y", "-0.04") + read("_y"),
         "12.35\n0"},
        {"rotation reads back within (-180, 180]",
         write("_rotation", "270") + read("_rotation") + write("_rotation", "-190") + read("_rotation") +
             write("_rotation", "720") + read("_rotation") + write("_rotation", "-900") + read("_rotation"),
         "-90\n170\n0\n180"},
        {"alpha over the 8.8 multiplier", write("_alpha", "50") + read("_alpha") + write("_alpha", "33") + read("_alpha"),
         "50\n32.8125"},
        {"NaN and text that is no number are ignored",
         write("_xscale", "50") + write("_xscale", "nan") + write("_xscale", "\"abc\"") + read("_xscale") +
             write("_x", "undefined") + read("_x"),
         "50\n10"},
        {"size in the parent", read("_width") + read("_height") + write("_xscale", "250") + read("_width"),
         "10\n10\n25"},
        {"a width sets the scale", write("_width", "30") + read("_xscale") + read("_yscale") + write("_width", "-5") +
             read("_width"),
         "300\n100\n30"},
        {"a height of a rotated clip", write("_rotation", "90") + write("_height", "20") + read("_height") +
             read("_yscale") + read("_xscale"),
         "10\n200\n100"},
        {"the width of a clip without content gives scale 0",
         "push \"empty\" getVariable push \"_width\", 40 setMember push \"empty\" getVariable push \"_xscale\" getMember "
         "trace\n",
         "0"},
        {"visibility", write("_visible", "false") + read("_visible") + write("_visible", "1") + read("_visible"),
         "false\ntrue"},
        {"frames", read("_currentframe") + read("_totalframes") + read("_framesloaded") +
             "push \"_root\" getVariable push \"_totalframes\" getMember trace\n",
         "1\n1\n1\n1"},
        {"name and target", read("_target") + write("_name", "\"kick\"") + "push \"kick._target\" getVariable trace\n" +
             read("_name"),
         "/ball\n/kick\nundefined"},
        {"the mouse (at the stage's corner before any event) in the clip's coordinates; no drop yet",
         read("_xmouse") + read("_ymouse") + read("_droptarget"), "-10\n-20\n"},
        {"numbers beyond the table", "push \"ball\", 22 getProperty trace  push \"ball\", 22, 5 setProperty\n"
             "push \"ball\", -1 getProperty trace  push \"ball\", 0 getProperty trace\n",
         "undefined\nundefined\n10"},
        {"property opcodes and names alike", "push \"ball\", 0, 30 setProperty  push \"ball\", 0 getProperty trace\n"
             "push \"ball._x\" getVariable trace  push \"ball._x\", 40 setVariable\n" + read("_x"),
         "30\n30\n40"},
        {"unqualified names are the target's", "push \"_x\", 7 setVariable  push \"_x\" getVariable trace\n"
             "setTarget \"ball\"  push \"_x\" getVariable trace  setTarget \"\"",
         "7\n10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(firstFrameTrace(ballMovie(7, c.script)), c.expected);
    }
}

// Scale and rotation recompose the matrix in 16.16 with the axis angles kept; a write
// makes no slot, redraws the clip and keeps the timeline's hands off it.
TEST_F(ClipProperties, WritesRecomposeTheMatrix) {
    start(ballMovie(6, write("_xscale", "200") + write("_rotation", "90")));
    DisplayObject* clip = ball();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->matrix, (Matrix{0, 131072, -65536, 0, 200, 400}));
    EXPECT_TRUE(clip->scriptControlled);
    EXPECT_EQ(findOwnSlot(engine(), player.scripts().clipObject(clip), AtomRef::adopt(internText(engine().atoms, "_x"))),
              nullptr);
    // A skewed matrix keeps its skew through a rotation.
    clip->matrix = Matrix{65536, 0, 32768, 65536, 0, 0};
    clip->scriptTransform.valid = false;
    clip->dirty = 0;
    ScriptObject* object = player.scripts().clipObject(clip);
    setMember(engine(), object, AtomRef::adopt(internText(engine().atoms, "_rotation")), ScriptValue::number(180));
    EXPECT_EQ(clip->matrix.a, -65536);
    EXPECT_EQ(clip->matrix.b, 0);
    EXPECT_NEAR(clip->matrix.c, -32768, 2);
    EXPECT_NEAR(clip->matrix.d, -65536, 2);
    EXPECT_EQ(clip->dirty, 1);
}

// Names follow the name rule: _X is _x before version 7 only.
TEST_F(ClipProperties, PropertyNamesFollowTheNameRule) {
    EXPECT_EQ(firstFrameTrace(ballMovie(6, read("_X") + write("_Y", "3") + read("_y"))), "10\n3");
    EXPECT_EQ(firstFrameTrace(ballMovie(7, read("_X") + write("_Y", "3") + read("_y") + read("_Y"))),
              "undefined\n20\n3");
}

// ball.n = ball.n + k and ball.n++ as compilers emit them (the clip in a register), on a
// clip without children and on one with a shape: positions, another property and text.
TEST_F(ClipProperties, MemberUpdatesOfAClipInARegister) {
    const std::string script = lines({
        "constantPool \"_x\", \"_rotation\", \"_name\"",
        "push \"empty\" getVariable storeRegister 1 pop  push \"ball\" getVariable storeRegister 2 pop",
        "push r:1, c:0, r:1, c:0 getMember push 2.5 add2 setMember",
        "push r:1, c:0, r:1, c:0 getMember increment setMember",
        "push r:1, c:0, r:1, c:0 getMember push 2 multiply setMember",
        "push r:1, c:0 getMember trace",
        "push r:2, c:0, r:2, c:0 getMember push 4 subtract setMember",
        "push r:2, c:0 getMember trace",
        "push r:2, c:1, r:2, c:1 getMember push 200 add2 setMember",
        "push r:2, c:1 getMember trace",
        "push r:1, c:2, r:1, c:2 getMember push 1 add2 setMember",
        "push r:1, c:2 getMember trace"});
    EXPECT_EQ(firstFrameTrace(ballMovie(7, script)), "7\n6\n-160\nempty1");
}

// A child named like a property answers for the name before the property, on a clip
// reached in place too; writes still go to the property.
TEST_F(ClipProperties, AChildNamedLikeAPropertyReadsFirst) {
    MovieBuilder movie(7);
    TagList empty;
    empty.showFrame();
    movie.sprite(1, empty);
    TagList holder;
    place2(holder, {.depth = 1, .id = 1, .name = "_y"});
    holder.showFrame();
    movie.sprite(2, holder);
    place2(movie, {.depth = 1, .id = 2, .matrix = translate(0, 100), .name = "holder"});
    doAction(movie, lines({"push \"holder\" getVariable storeRegister 1 pop",
                           "push r:1, \"_y\" getMember typeOf trace",
                           "push r:1, \"_y\", 8 setMember  push \"holder\", 1 getProperty trace"}));
    movie.showFrame();
    EXPECT_EQ(firstFrameTrace(movie), "movieclip\n8");
}

// Legacy numeric code reads scale and rotation from the matrix and writes them in fixed point.
TEST_F(ClipProperties, LegacyCodeWorksOnTheMatrix) {
    MovieBuilder movie = ballMovie(4, "push \"/ball\", 2, 150 setProperty  push \"/ball\", 2 getProperty trace\n"
                                      "push \"/ball\", 10, 90 setProperty  push \"/ball\", 10 getProperty trace\n"
                                      "push \"/ball\", 2 getProperty trace  push \"/ball\", 3 getProperty trace\n");
    EXPECT_EQ(start(movie), "150\n90\n150\n100");
    EXPECT_EQ(ball()->matrix.a, 0);
    EXPECT_EQ(ball()->matrix.b, 98304);
}

TEST_F(ClipProperties, QualityAndThePlayerWideSettings) {
    const std::string script = lines({
        "push \"_quality\", \"low\" setVariable  push \"_quality\" getVariable trace  push \"_highquality\" getVariable trace",
        "push \"_highquality\", 2 setVariable  push \"_quality\" getVariable trace",
        "push \"_soundbuftime\" getVariable trace  push \"_soundbuftime\", 7.9 setVariable  push \"_soundbuftime\" getVariable trace",
        "push \"_focusrect\" getVariable trace  push \"ball._focusrect\" getVariable trace",
        "push \"ball._focusrect\", 0 setVariable  push \"ball._focusrect\" getVariable trace",
        "push \"ball._focusrect\", null setVariable  push \"ball._focusrect\" getVariable trace",
        "push \"_focusrect\", false setVariable  push \"_focusrect\" getVariable trace",
    });
    EXPECT_EQ(start(ballMovie(6, script)), "LOW\n0\nBEST\n5\n7\ntrue\nnull\nfalse\nnull\nfalse");
    EXPECT_EQ(player.quality, 2);
    EXPECT_TRUE(player.bestQuality);
    EXPECT_EQ(player.layoutChanges, 2);
    EXPECT_FALSE(player.focusRect);
    // Older code sees the player-wide setting as a number.
    EXPECT_EQ(firstFrameTrace(ballMovie(5, "push \"ball._focusrect\" getVariable trace")), "1");
}

// Buttons have no frames to report; their position is there.
TEST_F(ClipProperties, ButtonsReportNoFrames) {
    MovieBuilder movie(7);
    defineButton(movie, 1);
    place2(movie, {.depth = 1, .id = 1, .matrix = translate(60, 0), .name = "button"});
    doAction(movie, "push \"button._currentframe\" getVariable trace  push \"button._x\" getVariable trace");
    movie.showFrame();
    EXPECT_EQ(start(movie), "undefined\n3");
}

}  // namespace
}  // namespace vexa::test
