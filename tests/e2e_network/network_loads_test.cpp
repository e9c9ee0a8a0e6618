// Runs `vexa run` on movies that load from a web server of the test's own on 127.0.0.1
// (loopback_server.py beside this file, started on a free port for each test and stopped
// after it): movies into levels and clips, variables sent with GET and POST, LoadVars
// both ways with request headers, a slow server's progress, broken replies and silence,
// a sound, and a run that ends with a request still open. The server records every
// request, and the tests check what it received. Nothing leaves the loopback address.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "desktop/desktop_fakes.h"
#include "desktop/movie_stage_adapter.h"
#include "desktop/projector_host.h"
#include "player/load_requests.h"
#include "player/player.h"
#include "player/player_scripts.h"
#include "support/action_blocks.h"
#include "support/codec_encoders.h"
#include "support/movie_builder.h"
#include "support/temp_dir.h"
#include "support/timeline_tags.h"

// environ is passed to posix_spawnp in SetUp, so the server inherits the test's environment.
extern char** environ;

namespace vexa {
namespace {

using test::call;
using test::CommandResult;
using test::let;
using test::MovieBuilder;
using test::num;
using test::run;
using test::show;
using test::str;
using test::TagList;
using test::TempDir;

const std::string kVexa = VEXA_BINARY;
// The server script is read from the source tree, so its path is built from VEXA_SOURCE_DIR and
// not from the binary's folder.
const std::string kServer = std::string(VEXA_SOURCE_DIR) + "/tests/e2e_network/loopback_server.py";

// Frame i runs the i-th text.
std::vector<uint8_t> framesMovie(const std::vector<std::string>& frames) {
    MovieBuilder movie(6);
    movie.frameSize(20, 20);
    // Each text becomes one DoAction followed by showFrame. n texts give n frames, and an empty
    // text still takes a frame of its own.
    for (const std::string& text : frames) {
        test::doAction(movie, text);
        movie.showFrame();
    }
    return movie.build();
}

// The characters are copied as bytes with no terminator, so a served file holds exactly the text.
std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Code that traces the texts pushed by each piece, joined by "|".
std::string traceJoined(const std::vector<std::string>& pieces) {
    std::string text;
    // Each piece pushes one value, and the "|" and add2 steps join them left to right. For pieces
    // A, B, C the code is A, push "|" add2, B, add2, push "|" add2, C, add2, trace, which traces
    // "A|B|C". A single piece is traced alone.
    for (size_t i = 0; i < pieces.size(); ++i) {
        text += pieces[i] + "\n";
        if (i > 0) text += "add2\n";
        if (i + 1 < pieces.size()) text += "push \"|\" add2\n";
    }
    return text + "trace\n";
}

std::string member(const std::string& object, const std::string& name) {
    // Used mostly with "this" inside onLoad handlers to read a member of the object being loaded.
    return "push \"" + object + "\" getVariable push \"" + name + "\" getMember\n";
}

// Each test gets its own temporary folder, a www folder served by the loopback server, the
// server's request log and a free port. The server is started in SetUp and stopped in TearDown.
class NetworkLoads : public ::testing::Test {
protected:
    void SetUp() override {
        // www must exist before the spawn, since its path is the server's first argument.
        ASSERT_EQ(mkdir(dir.file("www").c_str(), 0700), 0);
        const std::string portFile = dir.file("port");
        std::vector<std::string> argv = {"python3", kServer, dir.file("www"), dir.file("log"), portFile};
        std::vector<char*> args;
        // The char pointers point into argv's strings, so argv must stay alive until posix_spawnp
        // returns.
        for (std::string& arg : argv) args.push_back(arg.data());
        args.push_back(nullptr);
        ASSERT_EQ(posix_spawnp(&server_, "python3", nullptr, nullptr, args.data(), environ), 0);
        // The server writes its port into portFile once it is listening. The loop reads the file
        // up to 1000 times, 10 ms apart (about ten seconds), until the file holds anything.
        for (int i = 0; i < 1000 && port_.empty(); ++i) {
            const std::vector<uint8_t> bytes = test::readFile(portFile);
            port_.assign(bytes.begin(), bytes.end());
            if (port_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_FALSE(port_.empty()) << "the server did not start";
    }
    void TearDown() override {
        // server_ stays 0 when no process was spawned, so no signal is sent then. waitpid reaps
        // the stopped server before the next test starts its own.
        if (server_ <= 0) return;
        kill(server_, SIGTERM);
        int status = 0;
        waitpid(server_, &status, 0);
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + port_ + path; }
    void serve(const std::string& name, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(test::writeFile(dir.file("www/" + name), bytes)) << name;
    }
    // The whole log is read on each call. In a test that runs several cases, a find also sees the
    // requests of the earlier cases.
    std::string log() const {
        const std::vector<uint8_t> bytes = test::readFile(dir.file("log"));
        return std::string(bytes.begin(), bytes.end());
    }
    // movie.vxb is overwritten on each call. The options are appended after --frames, and any
    // nonzero status or any stderr text fails the test. Only stdout, the traces, is returned.
    std::string play(const std::vector<uint8_t>& movie, int ticks, const std::vector<std::string>& options = {}) {
        EXPECT_TRUE(test::writeFile(dir.file("movie.vxb"), movie));
        std::vector<std::string> argv = {kVexa, "run", dir.file("movie.vxb"), "--frames", std::to_string(ticks)};
        argv.insert(argv.end(), options.begin(), options.end());
        CommandResult result = test::runCommand(argv);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        return result.out;
    }

    TempDir dir;

private:
    pid_t server_ = 0;
    std::string port_;
};

TEST_F(NetworkLoads, MoviesArriveInALevelAfterARedirectAndInAClip) {
    // a.vxb traces its _url in frame 1. The expected text shows that after the 302 it reports the
    // redirect's target, not the URL that was asked for.
    serve("a.vxb", framesMovie({R"(push "a 1 " push "_url" getVariable add2 trace)", R"(push "a 2" trace stop)"}));
    serve("child.vxb", framesMovie({R"(push "child " push "_name" getVariable add2 trace stop)"}));
    MovieBuilder movie(6);
    movie.frameSize(20, 20);
    TagList sprite;
    sprite.showFrame();
    movie.sprite(5, sprite);
    test::place2(movie, {.depth = 1, .id = 5, .name = "holder"});
    // Both loads start in the same frame: one into _level1 through the redirect, the other into
    // the holder clip through loadMovie.
    test::doAction(movie, "push \"" + url("/redirect/302/a.vxb") + "\", \"_level1\" getURL2 0\n" + "push \"" +
                              url("/child.vxb") + "\", 1, \"holder\" getVariable push \"loadMovie\" callMethod pop");
    movie.showFrame();
    test::doAction(movie, R"(push "main 2" trace stop)");
    movie.showFrame();
    // Movies from the server are of another domain than the local movie: they speak for
    // themselves.
    EXPECT_EQ(play(movie.build(), 3), "child holder\na 1 " + url("/a.vxb") + "\nmain 2\na 2\n");
    // The log shows that both the redirected request and the follow-up request reached the server.
    EXPECT_NE(log().find("GET /redirect/302/a.vxb\n"), std::string::npos);
    EXPECT_NE(log().find("GET /a.vxb\n"), std::string::npos);
}

TEST_F(NetworkLoads, ATimelinesVariablesGoWithGetAndPost) {
    struct Case {
        int flags;
        std::string expected;
        std::string logged;
    };
    // a is set before b, yet b is sent first. Spaces become + and & becomes %26, and the $skip
    // variable is never sent.
    const std::string query = "b=x+y%26z&a=1";
    // Each flags value is paired with the method the echo reports, the body and type it saw, and
    // the request line it logged. 0x80 sends no variables at all.
    const Case cases[] = {
        {0x81, "GET|" + query + "||", "GET /echo?" + query + "\n"},
        {0x82, "POST||" + query + "|application/x-www-form-urlencoded", "POST /echo\n"},
        {0x80, "GET|||", "GET /echo\n"},
    };
    for (const Case& c : cases) {
        // The reply from /echo is loaded into _level0, and frame 2 traces its method, query, body
        // and type joined by "|".
        const std::vector<uint8_t> movie = framesMovie({
            R"(push "a", "1" setVariable push "b", "x y&z" setVariable push "$skip", "no" setVariable
               push ")" + url("/echo") + "\", \"_level0\" getURL2 " + std::to_string(c.flags),
            traceJoined({R"(push "method" getVariable)", R"(push "query" getVariable)", R"(push "body" getVariable)",
                         R"(push "type" getVariable)"}) + "stop",
        });
        EXPECT_EQ(play(movie, 2), c.expected + "\n") << c.flags;
        const std::string received = log();
        EXPECT_NE(received.find(c.logged), std::string::npos) << received;
        // Log lines that begin with "H " are request headers as the server records them. These
        // three headers are expected on each request.
        EXPECT_NE(received.find("H x-vexa-version: 7,0,63,0\n"), std::string::npos) << received;
        EXPECT_NE(received.find("H User-Agent: Korrin Vexa\n"), std::string::npos) << received;
        EXPECT_NE(received.find("H Referer: " + url("/echo")), std::string::npos) << received;
    }
}

TEST_F(NetworkLoads, LoadVarsSendsAndLoadsBothWaysWithItsRequestHeaders) {
    serve("vars.txt", bytesOf("greeting=hello+there&n=%41"));
    // Traced on arrival: the success flag, then the method, query, body, type and extra header
    // that the echo reports back.
    const std::string reply = traceJoined({R"(push "ok" getVariable)", member("this", "method"),
                                           member("this", "query"), member("this", "body"), member("this", "type"),
                                           member("this", "extra")});
    const std::string handler = R"(push "reply" getVariable push "onLoad"
        defineFunction "" ("ok") {)" + reply + R"(}
        setMember
    )";
    // x is set before y, and they go out as y then x. Spaces become %20 here, not the + that
    // getURL2 uses.
    const std::string setup = let("lv", test::newObjectText("LoadVars", {})) + R"(
        push "lv" getVariable push "x", "1" setMember
        push "lv" getVariable push "y", "two words" setMember
    )" + run(call("lv", "addRequestHeader", {str("X-Extra"), str("yes")})) +
                              run(call("lv", "addRequestHeader", {str("Host"), str("elsewhere")})) +
                              run(call("lv", "addRequestHeader", {str("X-Split"), str("a\\r\\nInjected: 1")})) +
                              let("reply", test::newObjectText("LoadVars", {})) + handler;
    struct Case {
        std::string method;
        std::string expected;
    };
    const std::string variables = "y=two%20words&x=1";
    // The added headers reach the server only with POST: "extra" is "yes" there and empty for GET.
    const Case cases[] = {
        {"GET", "true|GET|" + variables + "|||"},
        {"POST", "true|POST||" + variables + "|application/x-www-form-urlencoded|yes"},
    };
    for (const Case& c : cases) {
        const std::string text =
            setup + run(call("lv", "sendAndLoad", {str(url("/echo")), "push \"reply\" getVariable\n", str(c.method)}));
        EXPECT_EQ(play(framesMovie({text, "stop"}), 2), c.expected + "\n") << c.method;
    }
    const std::string received = log();
    // The X-Split value is cut before its line break, so "Injected" never reaches the server. The
    // Host header given through addRequestHeader is not sent either.
    EXPECT_NE(received.find("H X-Split: a\n"), std::string::npos) << received;
    EXPECT_EQ(received.find("Injected"), std::string::npos) << received;
    EXPECT_EQ(received.find("elsewhere"), std::string::npos) << received;

    // load reads variables; send with POST reaches the server, its reply unread.
    const std::string loaded = let("reply", test::newObjectText("LoadVars", {})) + R"(
        push "reply" getVariable push "onLoad"
        defineFunction "" ("ok") {)" + traceJoined({R"(push "ok" getVariable)", member("this", "greeting"),
                                                   member("this", "n")}) + R"(}
        setMember
    )" + run(call("reply", "load", {str(url("/vars.txt"))})) + let("lv", test::newObjectText("LoadVars", {})) +
                               R"(push "lv" getVariable push "score", "12" setMember
                               )" +
                               run(call("lv", "send", {str(url("/echo?sent")), str("_blank"), str("POST")}));
    // load decodes the served pairs, so + becomes a space and %41 becomes A. The send to _blank
    // traces nothing. Three frames give its POST time to reach the log, whose "B " line is the
    // body.
    EXPECT_EQ(play(framesMovie({loaded, "", "stop"}), 3), "true|hello there|A\n");
    EXPECT_NE(log().find("POST /echo?sent\n"), std::string::npos);
    EXPECT_NE(log().find("B score=12\n"), std::string::npos);
}

TEST_F(NetworkLoads, ASlowServerShowsProgressWhileTheTimelineRuns) {
    // The file is "v=" plus 998 characters, 1000 bytes in all, which is the total in every
    // progress trace.
    serve("big.txt", bytesOf("v=" + std::string(998, 'x')));
    const std::string progress = traceJoined({R"(push "frame" getVariable)", call("lv", "getBytesLoaded"),
                                              call("lv", "getBytesTotal")});
    const std::string count = R"(push "frame", "frame" getVariable push 1 add2 setVariable )";
    const std::string start = "push \"frame\", 0 setVariable\n" + let("lv", test::newObjectText("LoadVars", {})) +
                              R"(push "lv" getVariable push "onLoad"
        defineFunction "" ("ok") {)" + traceJoined({R"(push "ok" getVariable)", member("this", "v") + R"(
            push "length" getMember)"}) + R"(}
        setMember
    )" + run(call("lv", "load", {str(url("/slow/big.txt?chunk=100&delay=20"))}));
    // Frame 1 sets the counter to 0 and starts the load. Each later frame adds 1 to it before
    // tracing, so the traces are numbered 1 to 4.
    const std::vector<uint8_t> movie = framesMovie({start, count + progress, count + progress, count + progress,
                                                    count + progress + "stop"});
    // With 300 bytes a tick, the loaded count rises by 300 each frame. In the fourth tick onLoad
    // fires ("true|998", the length of v) before that frame's trace shows 1000 of 1000.
    EXPECT_EQ(play(movie, 5, {"--bytes-per-tick", "300"}),
              "1|300|1000\n2|600|1000\n3|900|1000\ntrue|998\n4|1000|1000\n");
}

TEST_F(NetworkLoads, BrokenRepliesRedirectLoopsAndSilenceFailTheLoadAndKeepWhatWasLoaded) {
    serve("vars.txt", bytesOf("a=1&b=2&c=3&d=4"));
    serve("a.vxb", framesMovie({R"(push "a 1" trace)", "", R"(push "a 3" trace stop)"}));
    std::string text;
    // Each name gets its own LoadVars whose onLoad traces the name and the success flag. Every one
    // of them traces false.
    for (const std::string name : {"missing", "early", "loop", "silent", "endless", "refused"}) {
        // Port 1 refuses the connection.
        const std::string target = name == "missing"   ? url("/missing.txt")
                                   : name == "early"   ? url("/early/vars.txt")
                                   : name == "refused" ? "http://127.0.0.1:1/vars.txt"
                                                       : url("/" + name);
        text += let(name, test::newObjectText("LoadVars", {})) + "push \"" + name + R"(" getVariable push "onLoad"
            defineFunction "" ("ok") { push ")" + name + R"( " push "ok" getVariable add2 trace }
            setMember
        )" + run(call(name, "load", {str(target)}));
    }
    // The movie in level 1 plays on past a load into its level that fails.
    const std::vector<uint8_t> movie =
        framesMovie({text + "push \"" + url("/a.vxb") + "\", \"_level1\" getURL2 0",
                     "push \"" + url("/missing.vxb") + "\", \"_level1\" getURL2 0", "", "", "", "", "", "", "",
                     "", "", "", "stop"});
    // With --load-timeout 300, "endless" fails last, after a has played through. The other
    // failures come before a's first trace.
    EXPECT_EQ(play(movie, 14, {"--load-timeout", "300"}),
              "missing false\nearly false\nloop false\nsilent false\nrefused false\na 1\na 3\nendless false\n");
}

TEST_F(NetworkLoads, ASoundLoadsFromTheServer) {
    // The served file is the MP3 encoding, so the loaded and total byte counts traced by onLoad
    // both equal its size.
    const test::EncodedSound mp3 = test::encodeMp3(test::twoTones(22050, 44100), 44100, 1);
    serve("tune.mp3", mp3.data);
    const std::string text = let("s", test::newObjectText("Sound", {})) + R"(
        push "s" getVariable push "onLoad"
        defineFunction "" ("ok") {)" + traceJoined({R"(push "ok" getVariable)", call("this", "getBytesLoaded"),
                                                   call("this", "getBytesTotal")}) + R"(}
        setMember
    )" + run(call("s", "loadSound", {str(url("/tune.mp3")), "push false\n"}));
    const std::string size = std::to_string(mp3.data.size());
    EXPECT_EQ(play(framesMovie({text, "stop"}), 2), "true|" + size + "|" + size + "\n");
}

TEST_F(NetworkLoads, ARunEndsAtOnceWithARequestStillWaiting) {
    serve("vars.txt", bytesOf("a=1"));
    // The first reply asks for a page that never comes, after the tick's wait for pieces:
    // the run ends with that request open.
    const std::string text = let("first", test::newObjectText("LoadVars", {})) + let("second", test::newObjectText("LoadVars", {})) +
                             R"(push "first" getVariable push "onLoad"
        defineFunction "" ("ok") { push "first " push "ok" getVariable add2 trace )" +
                             run(call("second", "load", {str(url("/silent"))})) + R"( }
        setMember
    )" + run(call("first", "load", {str(url("/vars.txt"))}));
    // The run is one tick long. The first load finishes and its onLoad starts the second load, of
    // /silent. Status 0 and the single trace show that the run ends without waiting out the 600000
    // timeout.
    EXPECT_EQ(play(framesMovie({text, "stop"}), 1, {"--load-timeout", "600000"}), "first true\n");
}

TEST_F(NetworkLoads, ARunOfAWebMovieLoadsRelativeUrlsFromItsServer) {
    serve("vars.txt", bytesOf("a=from+server"));
    // The movie names vars.txt relatively, so it resolves against the server the movie came from.
    // The 128 flags value here loads the file's variables into _level0, as the trace of a shows.
    serve("main.vxb", framesMovie({R"(push "vars.txt", "_level0" getURL2 128)",
                                   R"(push "a " push "a" getVariable add2 push " " add2 push "_url" getVariable add2
                                      trace stop)"}));
    CommandResult result = test::runCommand({kVexa, "run", url("/main.vxb"), "--frames", "2"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "a from server " + url("/main.vxb") + "\n");
    // A web movie that does not exist ends the run with a nonzero status and "cannot read" on
    // stderr.
    result = test::runCommand({kVexa, "run", url("/none.vxb"), "--frames", "2"});
    EXPECT_NE(result.status, 0);
    EXPECT_NE(result.err.find("cannot read"), std::string::npos) << result.err;
}

struct TracingPlayer : Player {
    // Each trace is kept with a newline, so the test can compare the output without the command
    // line.
    void traceOutput(std::string_view text) override { traced += std::string(text) + "\n"; }
    std::string traced;
};

TEST_F(NetworkLoads, TheWindowOpensAWebLocationAsItsMovie) {
    serve("shown.vxb", framesMovie({R"(push "shown " push "_url" getVariable add2 trace stop)"}));
    TracingPlayer player;
    MovieStageAdapter adapter{player};
    player.scripts().loads().network.waitForPieces = true;
    // The location opens before the movie has arrived, so its size is not yet known.
    ASSERT_TRUE(adapter.openMovieLocation(url("/shown.vxb")));
    // The frame ticks go on while the movie is awaited.
    EXPECT_FALSE(adapter.movieFacts().sizeKnown);
    // A positive interval lets ticks run while the movie is still being fetched.
    EXPECT_GT(adapter.movieFacts().frameIntervalMs, 0);
    for (int tick = 0; tick < 3; ++tick) adapter.tick();
    EXPECT_TRUE(adapter.movieFacts().sizeKnown);
    EXPECT_EQ(adapter.movieFacts().widthPixels, 20);
    EXPECT_EQ(player.traced, "shown " + url("/shown.vxb") + "\n");
    // Only web locations are opened: a javascript: or ftp: location is refused.
    EXPECT_FALSE(adapter.openMovieLocation("javascript:alert(1)"));
    EXPECT_FALSE(adapter.openMovieLocation("ftp://127.0.0.1/x.vxb"));
}

TEST_F(NetworkLoads, TheWindowHostPlaysAWebMovieThroughItsLoop) {
    serve("shown.vxb", framesMovie({R"(push "shown" trace stop)"}));
    test::FakePlatform platform;
    ProjectorHost host(platform, dir.file("vexa"));
    ASSERT_TRUE(host.openMovie(url("/shown.vxb")));
    // The frame timer's ticks and the workers' wake-ups reach the host through its loop.
    for (int i = 0; i < 1000 && !host.rootMovie().frameSizeKnown(); ++i) {
        platform.runPosted();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(host.rootMovie().frameSizeKnown());
    EXPECT_EQ(host.rootMovie().url, url("/shown.vxb"));
}

}  // namespace
}  // namespace vexa
