// The player's clip bridge with scripts of a real movie: the quick lookups (own slots,
// clip values in scope chains, calls cached by name, array elements) give what the
// general lookups give, clip members included, and the access rule once it can refuse.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "player/player_fixture.h"

namespace vexa::test {
namespace {

// Answers the names set in members on every clip, refuses the objects in refused, and
// records which names it was asked for.
class ClipDouble final : public ClipBridge {
public:
    bool canAccess(ScriptEngine& engine, ScriptObject* object) override { return !refused.count(object); }
    bool getClipMember(ScriptEngine& engine, ScriptObject* clipObject, NameAtom* name, ScriptValue& out) override {
        asked.emplace_back(name->view());
        auto found = members.find(std::string(name->view()));
        if (found == members.end()) return false;
        out = found->second;
        return true;
    }
    std::map<std::string, ScriptValue> members;
    std::set<ScriptObject*> refused;
    std::vector<std::string> asked;
};

// A light function (no this, arguments or super; parameters in registers).
std::string light(const std::string& name, const std::string& params, int registers, const std::string& body) {
    return "defineFunction2 \"" + name + "\" (" + params + ") registers=" + std::to_string(registers) +
           " flags=suppressThis|suppressArguments|suppressSuper { " + body + " }";
}

class ClipBridgeTest : public PlayerTest {
protected:
    ~ClipBridgeTest() override {
        engine().clips = &player.scripts().clips;
        clips.members.clear();
    }

    // Puts the test double in the player's place before the movie starts.
    void useDouble() { engine().clips = &clips; }

    ClipDouble clips;
};

// Frame 1 makes f an own slot of the root clip and a light function that calls it by
// name, then calls f from block code and the light function twice (the second call finds
// f where the first one left it).
std::string ownSlotCalls() {
    return lines({"constantPool \"f\", \"caller\"", light("f", "", 1, "push \"own\" return"),
                  light("caller", "", 1, "push 0, c:0 callFunction return"),
                  "push 0, c:0 callFunction trace  push 0, c:1 callFunction trace  push 0, c:1 callFunction trace"});
}

TEST_F(ClipBridgeTest, ThePlayerInstallsItsBridgeAndAdmitsEverythingInOneDomain) {
    EXPECT_EQ(engine().clips, &player.scripts().clips);
    MovieBuilder movie(7);
    doAction(movie, ownSlotCalls());
    movie.showFrame();
    EXPECT_EQ(start(movie), "own\nown\nown");
    EXPECT_FALSE(engine().severalDomains);
    EXPECT_TRUE(player.scripts().clips.canAccess(engine(), rootClip()));
}

// A function that is an own slot of the clip wins over what the clip side would answer
// for the name, in block code and in a call by name from a light function.
TEST_F(ClipBridgeTest, OwnSlotsOfAClipComeBeforeItsMembers) {
    useDouble();
    clips.members["f"] = ScriptValue::number(5);
    MovieBuilder movie(7);
    doAction(movie, ownSlotCalls());
    movie.showFrame();
    EXPECT_EQ(start(movie), "own\nown\nown");
    for (const std::string& name : clips.asked) EXPECT_NE(name, "f");
}

// A name the clip's slots lack goes to the clip side before the prototypes and _global,
// and a call by name that found its function past the clip sees the clip's later answer.
TEST_F(ClipBridgeTest, NamesOnlyTheClipAnswersComeFromTheClipSide) {
    useDouble();
    clips.members["answer"] = ScriptValue::number(42);
    MovieBuilder movie(7);
    const std::string pool = "constantPool \"helper\", \"caller\", \"answer\", \"reader\"";
    doAction(movie, lines({pool,
                           "push \"_global.helper\"", light("", "", 1, "push \"global\" return"), "setVariable",
                           "push \"_global.answer\", 1 setVariable",
                           light("clipHelper", "", 1, "push \"clip\" return"),
                           light("caller", "", 1, "push 0, c:0 callFunction return"),
                           light("reader", "", 1, "push c:2 getVariable return"),
                           "push 0, c:3 callFunction trace",
                           "push 0, c:1 callFunction trace  push 0, c:1 callFunction trace"}));
    movie.showFrame();
    doAction(movie, lines({pool, "push 0, c:1 callFunction trace  push 0, c:1 callFunction trace"}));
    movie.showFrame();
    EXPECT_EQ(start(movie), "42\nglobal\nglobal");
    // The clip now has a member of that name: it shadows _global's function.
    clips.members["helper"] = member(rootClip(), "clipHelper");
    EXPECT_EQ(tick(), "clip\nclip");
}

// While the movie's domain is the only one, the access rule is not asked; once a second
// domain registers, a refused clip or array yields nothing to the quick paths either, a
// call cached before included.
TEST_F(ClipBridgeTest, TheAccessRuleRefusesOnceASecondDomainExists) {
    useDouble();
    MovieBuilder movie(7);
    const std::string pool = "constantPool \"f\", \"caller\", \"list\", \"readAt\"";
    doAction(movie, lines({pool,
                           light("f", "", 1, "push \"own\" return"),
                           "push \"_global.caller\"",
                           light("", "", 1, "push 0, c:0 callFunction return"),
                           "setVariable",
                           "push \"_global.readAt\"",
                           light("", "1:\"a\", 2:\"i\"", 3, "push r:1, r:2 getMember return"),
                           "setVariable",
                           "push \"_global.list\", 30, 20, 10, 3 initArray setVariable",
                           "push 0, c:1 callFunction trace"}));
    movie.showFrame();
    for (int frame = 0; frame < 2; ++frame) {
        doAction(movie, lines({pool, "push 0, c:1 callFunction trace",
                               "push 1, c:2 getVariable push 2, c:3 callFunction trace"}));
        movie.showFrame();
    }
    EXPECT_EQ(start(movie), "own");
    ScriptObject* list = member(player.scripts().engine.core.global, "list").asObject();
    ASSERT_NE(list, nullptr);
    clips.refused = {rootClip(), list};
    EXPECT_EQ(tick(), "own\n20");
    player.registerDomain("http://elsewhere.test/other.vxb", 7);
    EXPECT_TRUE(engine().severalDomains);
    EXPECT_EQ(tick(), "undefined\nundefined");
}

// A call cached through a clip that has gone finds nothing there any more.
TEST_F(ClipBridgeTest, AGoneClipsFunctionsAreNotFoundThroughItAgain) {
    TagList sprite;
    doAction(sprite, lines({"constantPool \"f\", \"g\"", light("f", "", 1, "push \"kid\" return"),
                            light("g", "", 1, "push 0, c:0 callFunction return"),
                            "push \"_global.g\", c:1 getVariable setVariable"}));
    sprite.showFrame();
    MovieBuilder movie(7);
    movie.sprite(1, sprite);
    place2(movie, {.depth = 1, .id = 1, .name = "kid"});
    movie.showFrame();
    doAction(movie, "push 0, \"g\" callFunction trace  push 0, \"g\" callFunction trace");
    movie.showFrame();
    remove2(movie, 1);
    doAction(movie, "push 0, \"g\" callFunction trace");
    movie.showFrame();
    start(movie);
    EXPECT_EQ(tick(), "kid\nkid");
    EXPECT_EQ(tick(), "undefined");
}

// Frame script text: _global.helper answers "global", and caller, a light function on the
// root clip, calls helper by name past the clip (its call is cached).
std::string helperAndCaller() {
    return lines({"constantPool \"helper\", \"caller\"", "push \"_global.helper\"",
                  light("", "", 1, "push \"global\" return"), "setVariable",
                  light("caller", "", 1, "push 0, c:0 callFunction return")});
}

constexpr const char* kCallTwice = "push 0, \"caller\" callFunction trace  push 0, \"caller\" callFunction trace";

// A child clip named like the function shadows it (a clip is not callable: undefined) from
// the frame it is placed in until the frame it is removed in. The calls run in the root
// clip's onEnterFrame, so no frame script stands between placement and call.
TEST_F(ClipBridgeTest, ACachedCallByNameSeesAChildOfThatNameComeAndGo) {
    TagList kid;
    kid.showFrame();
    MovieBuilder movie(7);
    movie.sprite(1, kid);
    doAction(movie, lines({helperAndCaller(), light("onEnterFrame", "", 1, std::string(kCallTwice) + " push undefined return")}));
    movie.showFrame();
    movie.showFrame();
    place2(movie, {.depth = 1, .id = 1, .name = "helper"});
    movie.showFrame();
    remove2(movie, 1);
    movie.showFrame();
    start(movie);
    EXPECT_EQ(tick(), "global\nglobal");
    EXPECT_EQ(tick(), "undefined\nundefined");
    EXPECT_EQ(tick(), "global\nglobal");
}

// Renaming a child through _name makes it shadow the function, names compared without
// regard to case before version 7 (where undefined traces as an empty line), and renaming
// it again lets the function through.
TEST_F(ClipBridgeTest, ACachedCallByNameSeesAChildRenamedToThatName) {
    TagList kid;
    kid.showFrame();
    MovieBuilder movie(6);
    movie.sprite(1, kid);
    place2(movie, {.depth = 1, .id = 1, .name = "kid"});
    doAction(movie, lines({helperAndCaller(), "push \"k\", \"kid\" getVariable setVariable", kCallTwice,
                           "push \"k\" getVariable push \"_name\", \"HELPER\" setMember", kCallTwice,
                           "push \"k\" getVariable push \"_name\", \"kid\" setMember", kCallTwice}));
    movie.showFrame();
    EXPECT_EQ(start(movie), "global\nglobal\n\n\nglobal\nglobal");
}

}  // namespace
}  // namespace vexa::test
