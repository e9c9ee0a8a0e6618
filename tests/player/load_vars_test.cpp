// LoadVars in a player fed by the test: variables files beside the movie reach onData and
// onLoad with their progress, missing files fail, decode and toString handle the edge
// cases of URL-encoded text, request headers collect in a hidden list, and a GET send
// opens the page with the variables joined to the URL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/load_vars_natives.h"
#include "player/player.h"
#include "support/action_blocks.h"
#include "support/movie_builder.h"
#include "support/temp_dir.h"

namespace vexa {
namespace {

// Each trace gets a newline, so expected texts end every traced line with one; browser requests
// are recorded as "url window".
class LoadVarsPlayer : public Player {
public:
    void traceOutput(std::string_view text) override { traced += std::string(text) + "\n"; }
    void openInBrowser(std::string_view url, std::string_view window) override {
        pages.push_back(std::string(url) + " " + std::string(window));
    }
    std::string traced;
    std::vector<std::string> pages;
};

// Assembler text that pushes the pieces' values joined by "|"; each piece pushes one value.
std::string joined(const std::vector<std::string>& pieces) {
    // For pieces A, B, C the text is A, then push "|" add2, then B add2, then push "|" add2, then
    // C add2. That leaves "A|B|C" on the stack. One piece gives just that piece.
    std::string text;
    for (size_t i = 0; i < pieces.size(); ++i) {
        text += pieces[i];
        // From the second piece on, add2 joins the piece to the string built so far.
        if (i > 0) text += "add2\n";
        // Every piece except the last is followed by the separator.
        if (i + 1 < pieces.size()) text += "push \"|\" add2\n";
    }
    return text;
}

// this.name inside a function.
std::string own(const std::string& name) { return "push \"this\" getVariable push \"" + name + "\" getMember\n"; }

// this.method () inside a function.
std::string ownCall(const std::string& method) {
    // The 0 goes in first as the argument count, under the object and the method name that
    // callMethod takes.
    return "push 0, \"this\" getVariable push \"" + method + "\" callMethod\n";
}

std::string newLoadVars(const std::string& name) { return test::let(name, test::newObjectText("LoadVars", {})); }

class LoadVarsTest : public ::testing::Test {
protected:
    void write(const std::string& name, const std::string& text) {
        // An ASSERT in a helper only returns from the helper, so a failed write does not stop the
        // test by itself.
        ASSERT_TRUE(test::writeFile(dir.file(name), std::vector<uint8_t>(text.begin(), text.end())));
    }
    // Runs the version-7 movie whose frame i runs frames[i] (the last one stops), one
    // tick per frame and then `extra` more.
    void play(const std::vector<std::string>& frames, int extra = 1) {
        test::MovieBuilder movie(7);
        movie.frameSize(20, 20);
        for (const std::string& text : frames) {
            // Comparing addresses rather than text puts "stop" on the last frame only, even if an
            // earlier frame has the same script.
            test::doAction(movie, text + (&text == &frames.back() ? "stop\n" : ""));
            movie.showFrame();
        }
        const std::vector<uint8_t> bytes = movie.build();
        // The movie sits in the temp dir, so relative names such as "vars.txt" resolve to files
        // made by write().
        player.rootMovie().url = dir.file("movie.vxb");
        player.rootMovie().pushBytes(bytes.data(), bytes.size());
        // The extra ticks let loads started on the last frame finish and their onLoad run.
        for (size_t i = 0; i < frames.size() + extra; ++i) player.tick();
    }
    test::TempDir dir;
    LoadVarsPlayer player;
};

TEST_F(LoadVarsTest, ALocalFileReachesOnLoadWithItsMembersAndAMissingOneFails) {
    // The file is 13 bytes, which getBytesLoaded and getBytesTotal report once loaded. %41+B
    // decodes to "A B", and c has no "=" so it gets an empty string.
    write("vars.txt", "a=1&b=%41+B&c");
    const std::string onLoad = R"(defineFunction "" ("ok") { push "load " push "ok" getVariable add2 push " " add2 )" +
                               joined({own("a"), own("b"), own("c"), own("loaded"),
                                       ownCall("getBytesLoaded"), ownCall("getBytesTotal")}) +
                               "add2 trace }\n";
    play({newLoadVars("lv") + newLoadVars("bad") + "push \"lv\" getVariable push \"onLoad\"\n" + onLoad + "setMember\n" +
              "push \"bad\" getVariable push \"onLoad\"\n" + onLoad + "setMember\n" +
              test::show(joined({test::call("lv", "load", {test::str("vars.txt")}),
                                 test::call("bad", "load", {test::str("missing.txt")}), test::var("lv.loaded"),
                                 test::call("lv", "getBytesLoaded"), test::var("lv._bytesTotal"),
                                 test::call("lv", "load", {}), test::call("lv", "load", {test::str("//host.example/v")})})),
          test::show(joined({test::var("lv.loaded"), test::var("lv.a"), test::var("bad.loaded")}))});
    // Line one: both load calls return true, and before any tick loaded is false, getBytesLoaded
    // is 0 and _bytesTotal is undefined. load() without a URL gives undefined, and the "//host"
    // form gives false. Lines two and three come from onLoad, with bad getting false and no
    // members. The last line is frame 2's trace.
    EXPECT_EQ(player.traced,
              "true|true|false|0|undefined|undefined|false\n"
              "load true 1|A B||true|13|13\n"
              "load false undefined|undefined|undefined|false|0|undefined\n"
              "true|1|false\n");
}

TEST_F(LoadVarsTest, ProgressFollowsTheBytesAsTheyArrive) {
    write("vars.txt", "a=1&b=2&c=3");
    // At 4 bytes a tick the 11-byte file arrives as 4, 8, then 11 bytes. onLoad ("done") runs in
    // the tick that delivers the last 3 bytes, before frame 4's trace.
    player.loadBytesPerTick = 4;
    const std::string progress = test::show(joined({test::call("lv", "getBytesLoaded"), test::call("lv", "getBytesTotal")}));
    play({newLoadVars("lv") + "push \"lv\" getVariable push \"onLoad\" defineFunction \"\" (\"ok\") { push \"done\" trace } "
                               "setMember\n" +
              test::run(test::call("lv", "load", {test::str("vars.txt")})),
          progress, progress, progress});
    EXPECT_EQ(player.traced, "4|11\n8|11\ndone\n11|11\n");
}

TEST_F(LoadVarsTest, DecodeSetsStringsThroughTheEdgeCasesOfEncodedText) {
    struct Case {
        const char* text;
        std::vector<std::string> names;
        const char* expected;
    };
    // Cases in order. A bad hex digit leaves v empty. A truncated escape makes v "w=2" and leaves
    // w unset. "%G1x" keeps only "1x". An empty name is skipped, "y==2" splits at the first "=",
    // and an empty pair is ignored. "+" turns to a space in names and values, and lowercase hex
    // decodes. UTF-8 bytes pass through unchanged.
    const Case cases[] = {
        {"a=1&b=%41&c", {"a", "b", "c"}, "1|A|"},
        {"v=%4G&w=2", {"v", "w"}, "|2"},
        {"v=%4&w=2", {"v", "w"}, "w=2|undefined"},
        {"v=%G1x", {"v"}, "1x"},
        {"=skip&y==2&&z", {"y", "z"}, "=2|"},
        {"+a+=b+c&%7e=%7E", {" a ", "~"}, "b c|~"},
        {"u=%C3%A9t%C3%A9", {"u"}, "\xC3\xA9t\xC3\xA9"},
    };
    for (const Case& c : cases) {
        // Each case decodes in a player of its own with no movie URL, since decode reads no file.
        LoadVarsPlayer fresh;
        std::vector<std::string> pieces;
        for (const std::string& name : c.names) pieces.push_back(test::var("d") + test::str(name) + "getMember\n");
        player.traced.clear();
        test::MovieBuilder movie(7);
        movie.frameSize(20, 20);
        test::doAction(movie, newLoadVars("d") + test::run(test::call("d", "decode", {test::str(c.text)})) +
                                  test::show(joined(pieces)));
        movie.showFrame();
        const std::vector<uint8_t> bytes = movie.build();
        fresh.rootMovie().pushBytes(bytes.data(), bytes.size());
        fresh.tick();
        EXPECT_EQ(fresh.traced, std::string(c.expected) + "\n") << c.text;
    }
}

TEST_F(LoadVarsTest, ToStringEscapesTheEnumerableMembersAndHidesTheRest) {
    play({newLoadVars("v") + test::let("v.x", test::num(1)) + test::let("v.y", test::str("a b&c")) +
          test::let("v.z", test::str("\xC3\xA9")) +
          test::run(test::call("v", "addRequestHeader", {test::str("X-A"), test::str("1")})) +
          test::show(test::call("v", "toString")) + test::let("w", test::newObjectText("LoadVars", {})) +
          test::show(test::call("w", "toString"))});
    // Members come out in reverse order of creation. A space becomes %20, "&" becomes %26, and
    // UTF-8 bytes are percent-encoded. The header added by addRequestHeader does not appear. A new
    // LoadVars gives an empty line.
    EXPECT_EQ(player.traced, "z=%C3%A9&y=a%20b%26c&x=1\n\n");
}

TEST_F(LoadVarsTest, AddRequestHeaderAppendsPairsAndArraysToAHiddenList) {
    // ["Accept", "text/plain", "X-B", "2", "odd"]: the odd name has no value and is left out.
    const std::string array = "push \"odd\", \"2\", \"X-B\", \"text/plain\", \"Accept\", 5 initArray\n";
    play({newLoadVars("v") + test::run(test::call("v", "addRequestHeader", {test::str("X-A"), test::str("1")})) +
          test::run(test::call("v", "addRequestHeader", {array})) +
          test::show(test::call("v._customHeaders", "join", {test::str(",")})) +
          test::show(test::call("v", "toString"))});
    // Pairs go into _customHeaders as a flat name, value list, and the trailing unpaired name is
    // dropped. toString stays empty, so that list is not enumerable.
    EXPECT_EQ(player.traced, "X-A,1,Accept,text/plain,X-B,2\n\n");
}

TEST_F(LoadVarsTest, SendWithGetOpensThePageWithTheVariablesAndPostsNoFile) {
    play({newLoadVars("v") + test::let("v.y", test::num(2)) + test::let("v.x", test::num(1)) +
          test::show(joined({test::call("v", "send", {test::str("http://h.example/s.php"), test::str("_blank"),
                                                     test::str("get")}),
                             test::call("v", "send", {test::str("http://h.example/s.php?a=b"), test::str("w"),
                                                     test::str("GET")}),
                             test::call("v", "send", {test::str("s.php"), test::str("_blank")}),
                             test::call("v", "send", {test::str("vars.txt"), test::str("_blank"), test::str("GET")})}))});
    // Both GET sends return true. Sending without a method, and GET to a local "vars.txt", return
    // false and open no page.
    EXPECT_EQ(player.traced, "true|true|false|false\n");
    // The variables follow toString's order, so x=1 precedes y=2. They join with "?" or, after an
    // existing query, with "&".
    EXPECT_EQ(player.pages, (std::vector<std::string>{"http://h.example/s.php?x=1&y=2 _blank",
                                                      "http://h.example/s.php?a=b&x=1&y=2 w"}));
}

TEST_F(LoadVarsTest, SendAndLoadReadsTheReplyIntoTheTarget) {
    write("reply.txt", "answer=42");
    play({newLoadVars("v") + newLoadVars("r") + test::let("v.q", test::num(1)) +
              "push \"r\" getVariable push \"onLoad\" defineFunction \"\" (\"ok\") { push \"reply \" push \"ok\" "
              "getVariable add2 push \" \" add2 " +
              own("answer") + "add2 trace } setMember\n" +
              test::show(joined({test::call("v", "sendAndLoad", {test::str("reply.txt"), test::var("r"), test::str("GET")}),
                                 test::call("v", "sendAndLoad", {test::str("reply.txt"), test::str("nothing")}),
                                 test::var("v.answer")}))});
    // The first sendAndLoad, with a LoadVars target, returns true. A string target gives false.
    // The reply lands on r, not v, so v.answer is undefined. r's onLoad trace comes on a later
    // tick, after the frame's line.
    EXPECT_EQ(player.traced, "true|false|undefined\nreply true 42\n");
}

TEST(LoadVarsRequest, TheQueryJoinsTheUrlWithTheRightSeparator) {
    EXPECT_EQ(getRequestUrl("http://h.example/s", "x=1&y=2"), "http://h.example/s?x=1&y=2");
    EXPECT_EQ(getRequestUrl("http://h.example/s?a=1", "x=1"), "http://h.example/s?a=1&x=1");
}

TEST(LoadVarsRequest, PostHeadersKeepTheMoviesOwnAndNoneOfTheServers) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> headers;
        const char* expected;
    };
    const std::string form = "application/x-www-form-urlencoded";
    // Expected outcomes in order. No headers gives the form type alone. Host and Content-Length,
    // in any case, are dropped, as are an empty name and an empty value. A later name differing
    // only in case replaces the value but keeps the first spelling and place. Content-type
    // replaces the form type. A name or value is cut at a line break, and a name holding a colon
    // is dropped.
    const Case cases[] = {
        {{}, "application/x-www-form-urlencoded"},
        {{{"X-A", "1"}, {"Host", "evil.example"}, {"content-LENGTH", "9"}, {"", "v"}, {"X-B", ""}},
         "application/x-www-form-urlencoded\r\nX-A: 1"},
        {{{"X-A", "1"}, {"X-B", "2"}, {"x-a", "3"}}, "application/x-www-form-urlencoded\r\nX-A: 3\r\nX-B: 2"},
        {{{"Content-type", "text/plain"}}, "text/plain"},
        {{{"X-A", "1\r\nHost: evil.example"}, {"X-B\nHost", "2"}, {"Bad:Name", "3"}},
         "application/x-www-form-urlencoded\r\nX-A: 1\r\nX-B: 2"},
    };
    for (const Case& c : cases) EXPECT_EQ(postContentType(form, c.headers), c.expected);
}

}  // namespace
}  // namespace vexa
