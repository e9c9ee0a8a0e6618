// Target paths and variables through them: both path forms on several levels, cached
// paths after renames, names with ".." and colons, _root with _lockroot, the preloaded
// _root and _parent registers, frame expressions naming a clip, where unqualified
// assignments land, the access rule between movies of other hosts, and bad paths.
#include <string>

#include "movie/levels.h"
#include "player/player_fixture.h"

namespace vexa::test {
namespace {

// Root frame 1: rootScript, then clip "a" (its script aScript first) holding clip "b"
// (its script bScript). Frame actions run in that order.
MovieBuilder nestedMovie(int version, const std::string& rootScript, const std::string& aScript = "",
                         const std::string& bScript = "") {
    MovieBuilder movie(version);
    TagList b;
    if (!bScript.empty()) doAction(b, bScript);
    b.showFrame();
    movie.sprite(2, b);
    TagList a;
    if (!aScript.empty()) doAction(a, aScript);
    place2(a, {.depth = 1, .id = 2, .name = "b"});
    a.showFrame();
    movie.sprite(3, a);
    if (!rootScript.empty()) doAction(movie, rootScript);
    place2(movie, {.depth = 1, .id = 3, .name = "a"});
    movie.showFrame();
    return movie;
}

// Traces each expression's value, a line each.
std::string traceEach(std::initializer_list<std::string> names) {
    std::string text;
    for (const std::string& name : names) text += "push \"" + name + "\" getVariable trace\n";
    return text;
}

class TargetPaths : public PlayerTest {};

// The paths of clip b inside a, and of the root, on level 0, level 2 and the library level.
TEST_F(TargetPaths, BothFormsOnEachLevel) {
    const std::string script = "push \"a.b._target\" getVariable trace  push \"a.b\" getVariable targetPath trace\n"
                               "push \"_target\" getVariable trace  push \"_root\" getVariable targetPath trace\n"
                               "push \"a.b\" getVariable trace";
    struct Case {
        int level;
        const char* expected;
    };
    const Case cases[] = {
        {0, "/a/b\n_level0.a.b\n/\n_level0\n_level0.a.b"},
        {2, "_level2/a/b\n_level2.a.b\n_level2\n_level2\n_level2.a.b"},
        {kBootstrapLevel, "_global/a/b\n_global.a.b\n_global\n_global\n_global.a.b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        TracingPlayer fresh;
        loadMovie(fresh.rootMovie(), nestedMovie(7, c.level == 0 ? script : ""));
        if (c.level != 0) {
            loadMovie(*fresh.getLevel(c.level), nestedMovie(7, script));
            fresh.frameStep();
        }
        EXPECT_EQ(fresh.traced(), c.expected);
    }
}

// Renaming a clip drops the cached paths of everything below it too.
TEST_F(TargetPaths, RenamesReachTheCachedPathsBelow) {
    MovieBuilder movie = nestedMovie(7, "");
    doAction(movie, lines({"push \"a.b._target\" getVariable trace",
                           "push \"a._name\", \"c\" setVariable",
                           "push \"c.b._target\" getVariable trace  push \"c.b\" getVariable targetPath trace",
                           "push \"c.b._name\", \"\" setVariable  push \"c\" getVariable targetPath trace",
                           "push \"c\" getVariable push \"?\" getMember trace"}));
    movie.showFrame();
    start(movie);
    EXPECT_EQ(tick(), "/a/b\n/c/b\n_level0.c.b\n_level0.c\nundefined");
}

// Variables of other clips by path, read and written from the innermost clip b.
TEST_F(TargetPaths, VariablesThroughPaths) {
    const std::string rootScript = "push \"y\", \"root y\" setVariable  push \"_global.g\", \"global g\" setVariable";
    const std::string aScript = "push \"x\", \"a x\" setVariable";
    const std::string bScript = lines({
        "push \"z\", \"b z\" setVariable",
        traceEach({"../x", "/:y", "_parent.x", "_root.y", "_level0.y", "_global.g", "g", "../../a/b:z", "/a/b.z"}),
        traceEach({"_root", "_parent", "_level0", "/a/b", "this"}),
        "push \"../w\", \"written\" setVariable  push \"/a:v\", \"v\" setVariable  push \"_root.u\", \"u\" setVariable",
        traceEach({"_parent.w", "../v", "/:u"}),
        "push \"fresh\", 1 setVariable",
    });
    EXPECT_EQ(start(nestedMovie(6, rootScript, aScript, bScript)),
              "a x\nroot y\na x\nroot y\nroot y\nglobal g\nglobal g\nb z\nb z\n"
              "_level0\n_level0.a\n_level0\n_level0.a.b\n_level0.a.b\n"
              "written\nv\nu");
    // An unqualified new variable lands on the clip of the frame, not on _global.
    ScriptObject* b = player.scripts().clipObject(player.rootMovie().clip->firstChild->firstChild);
    EXPECT_EQ(member(b, "fresh").asNumber(), 1);
    EXPECT_TRUE(member(engine().core.global, "fresh").isUndefined());
}

// a.v is one name in a version 4 movie and v of a from version 5; child names ignore
// case before version 7.
TEST_F(TargetPaths, VersionGates) {
    const std::string script = lines({"push \"a.v\", \"value\" setVariable",
                                      traceEach({"a.v"}), "push \"a\" getVariable push \"v\" getMember trace",
                                      traceEach({"A.B._name"})});
    struct Case {
        int version;
        const char* expected;
    };
    const Case cases[] = {{4, "value\n\n"}, {5, "value\nvalue\nb"}, {6, "value\nvalue\nb"},
                          {7, "value\nvalue\nundefined"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(firstFrameTrace(nestedMovie(c.version, script)), c.expected);
    }
}

// _root stops at a clip of a version 7 movie that locked its root; the preloaded registers
// of a function hold _root and _parent of the clip it was defined on.
TEST_F(TargetPaths, RootLockAndPreloadedRegisters) {
    const std::string aScript = "push \"_lockroot\", true setVariable";
    const std::string bScript = lines({
        traceEach({"_root", "_level0"}),
        "defineFunction2 \"f\" () registers=3 flags=preloadRoot|preloadParent|suppressThis|suppressArguments|suppressSuper"
        " { push r:1 trace push r:2 trace }",
        "push 0, \"f\" callFunction pop",
    });
    EXPECT_EQ(firstFrameTrace(nestedMovie(7, "", aScript, bScript)), "_level0.a\n_level0\n_level0.a\n_level0.a");
    EXPECT_EQ(firstFrameTrace(nestedMovie(6, "", aScript, bScript)), "_level0\n_level0\n_level0\n_level0.a");
}

// Frame expressions name the clip whose frame they mean before the colon; setTarget and
// tellTarget-style code resolve from the block's own clip.
TEST_F(TargetPaths, FrameExpressionsAndSetTarget) {
    MovieBuilder movie(7);
    TagList a;
    doAction(a, "stop");
    a.showFrame();
    frameLabel(a, "sub");
    doAction(a, "push \"frame sub runs on \" push \"_name\" getVariable add2 trace");
    a.showFrame();
    movie.sprite(3, a);
    place2(movie, {.depth = 1, .id = 3, .name = "a"});
    doAction(movie, lines({"push \"/a:sub\" call",
                           "push \"a:2\" gotoFrame2 0  push \"a._currentframe\" getVariable trace",
                           "push \"/a:1\" gotoFrame2 0  push \"a._currentframe\" getVariable trace",
                           "setTarget \"a\"  push \"_currentframe\" getVariable trace  nextFrame  setTarget \"\"",
                           "push \"a._currentframe\" getVariable trace",
                           "setTarget \"nowhere\"  push \"_currentframe\" getVariable trace"}));
    movie.showFrame();
    // The gotos to frame 2 queue its actions, which run after the block.
    EXPECT_EQ(start(movie), "frame sub runs on a\n2\n1\n1\n2\n1\nframe sub runs on a\nframe sub runs on a");
}

// Code reaches the clips of a movie of another host only when both are older than version 6.
TEST_F(TargetPaths, TheAccessRuleBetweenHosts) {
    struct Case {
        const char* name;
        int version;
        const char* otherUrl;
        const char* expected;
    };
    const Case cases[] = {
        {"another host", 7, "http://two.test/other.vxb", "undefined\nundefined"},
        {"the same host", 7, "http://ONE.test:80/other.vxb", "secret\n_level2"},
        {"two version 5 movies", 5, "http://two.test/other.vxb", "secret\n_level2"},
        {"a local file and a web page", 7, "/tmp/other.vxb", "undefined\nundefined"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TracingPlayer fresh;
        MovieBuilder main(c.version);
        main.showFrame();
        doAction(main, traceEach({"_level2.secret", "_level2"}));
        main.showFrame();
        loadMovie(fresh.rootMovie(), main, "http://one.test/main.vxb");
        MovieBuilder other(c.version);
        doAction(other, "push \"secret\", \"secret\" setVariable");
        other.showFrame();
        loadMovie(*fresh.getLevel(2), other, c.otherUrl);
        fresh.frameStep();
        fresh.frameStep();
        EXPECT_TRUE(fresh.scripts().engine.severalDomains);
        EXPECT_EQ(fresh.traced(), c.expected);
    }
}

// Paths that name nothing: empty segments, unknown levels, members that are no clips,
// very long paths; a __proto__ cycle stops the script instead of hanging, and the next
// frame runs.
TEST_F(TargetPaths, BadPathsNameNothing) {
    std::string longPath;
    for (int i = 0; i < 20000; ++i) longPath += "a.";
    std::string targets;
    for (const std::string& path : {std::string("a/b"), std::string("/a/"), std::string("a//b"), std::string("_level9"),
                                    std::string("_level9/x"), std::string("n"), std::string("o"), std::string(".."),
                                    std::string("_parent"), longPath + "b", std::string("_levelx"), std::string("a.b.c"),
                                    std::string("../../..")}) {
        targets += "push \"" + path + "\", 11 getProperty trace\n";
    }
    MovieBuilder movie = nestedMovie(7, lines({"push \"n\", 5 setVariable  push \"o\", 0 initObject setVariable", targets,
                                               "push \"o\" getVariable push \"__proto__\", \"o\" getVariable setMember",
                                               "push \"o.p.q\" getVariable trace  push \"not reached\" trace"}));
    doAction(movie, "push \"next frame\" trace");
    movie.showFrame();
    std::string undefinedLines;
    for (int i = 0; i < 11; ++i) undefinedLines += "\nundefined";
    EXPECT_EQ(start(movie), "/a/b\n/a" + undefinedLines);
    EXPECT_EQ(tick(), "next frame");
}

}  // namespace
}  // namespace vexa::test
