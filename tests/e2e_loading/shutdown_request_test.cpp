// Runs `vexa run` on movies that leave a URL in System.shutdownURL and checks what a small
// HTTP server on the loopback address heard when the run ended.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/action_blocks.h"
#include "support/movie_builder.h"
#include "support/temp_dir.h"

namespace vexa {
namespace {

using test::MovieBuilder;
using test::TempDir;

const std::string kVexa = VEXA_BINARY;

// Answers every GET with a short page and writes its request line and agent to a file.
constexpr const char* kServer = R"(
import http.server, sys
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(sys.argv[1], 'a') as record:
            record.write(self.requestline + ' | ' + self.headers.get('User-Agent', '') + '\n')
        self.send_response(200)
        self.end_headers()
        self.wfile.write(b'bye' * 1000)
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(('127.0.0.1', 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
)";

// A loopback HTTP server run by python3 for the test's lifetime.
class LoopbackServer {
public:
    explicit LoopbackServer(const std::string& recordPath) {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            execlp("python3", "python3", "-c", kServer, recordPath.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        FILE* lines = fdopen(out[0], "r");
        if (lines && std::fscanf(lines, "%d", &port_) != 1) port_ = 0;
        if (lines) std::fclose(lines);
    }
    ~LoopbackServer() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    int port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

// A movie that makes a global System object and sets its shutdownURL to what the text pushes.
std::vector<uint8_t> shutdownMovie(const std::string& valuePush) {
    MovieBuilder movie(6);
    movie.frameSize(20, 20);
    test::doAction(movie, R"(push "_global" getVariable push "System", 0, "Object" newObject setMember
        push "System" getVariable push "shutdownURL" )" + valuePush + R"( setMember push "set" trace)");
    movie.showFrame();
    return movie.build();
}

TEST(ShutdownRequest, AStringInSystemShutdownUrlIsRequestedOnceWhenTheRunEnds) {
    TempDir dir;
    const std::string record = dir.file("record.txt");
    LoopbackServer server(record);
    ASSERT_GT(server.port(), 0);
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    // Only a web URL given as a string is sent.
    const std::vector<std::string> values = {
        "push \"" + base + "/bye?score=3\"",
        "push 12",
        "push \"file://" + dir.file("record.txt") + "\"",
        "push \"" + base + "/two lines\"",
    };
    for (const std::string& value : values) {
        ASSERT_TRUE(test::writeFile(dir.file("movie.vxb"), shutdownMovie(value)));
        test::CommandResult result = test::runCommand({kVexa, "run", dir.file("movie.vxb"), "--frames", "1"});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, "set\n");
    }
    const std::vector<uint8_t> heard = test::readFile(record);
    EXPECT_EQ(std::string(heard.begin(), heard.end()), "GET /bye?score=3 HTTP/1.0 | Korrin Vexa\n");
}

}  // namespace
}  // namespace vexa
