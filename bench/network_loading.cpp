// A 20 MB movie loaded from a web server on 127.0.0.1 (the tests' loopback_server.py)
// through the whole player: `vexa run` of a small local movie that loads it into level 1,
// 1 MB a tick. The loaded movie's first frame traces "first"; its second frame, behind
// 20 MB of padding, traces "last" and quits, so "last" shows when the last byte is in.
// Trace lines are read from the player's output as they come (line-buffered by stdbuf):
// first_frame_ms and the time (last byte) are from the start of the process. Beside it,
// the `curl` program fetches the same URL to /dev/null (CurlFetch), also as a whole
// process. PlayerStartOnly and CurlStartOnly time the two programs' start alone (vexa
// running one tick of an empty movie, curl printing its version), so that the transfer
// can be compared without them. Goal: the last byte within 1.2x of curl's time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "support/action_blocks.h"
#include "support/movie_builder.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kPadding = size_t{20} << 20;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Starts argv; its standard output goes to the pipe whose reading end is *out (-1: to
// /dev/null). 0 when it did not start.
pid_t start(const std::vector<std::string>& argv, int* out) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    int fds[2] = {-1, -1};
    if (out && pipe(fds) != 0) return 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out) {
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    pid_t child = 0;
    if (posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ) != 0) child = 0;
    posix_spawn_file_actions_destroy(&actions);
    if (out) {
        close(fds[1]);
        *out = fds[0];
    }
    return child;
}

bool finished(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Served {
    vexa::test::TempDir dir;
    pid_t server = 0;
    std::string url;
    std::string shell;
    std::string still;

    Served() {
        mkdir(dir.file("www").c_str(), 0700);
        vexa::test::MovieBuilder big(6);
        big.frameSize(20, 20);
        vexa::test::doAction(big, R"(push "first" trace)");
        big.showFrame();
        // Padding the player skips: an unknown tag in long form.
        big.tag(200, std::vector<uint8_t>(kPadding, 0x55));
        vexa::test::doAction(big, R"(push "last" trace push "TWCommand:quit", "" getURL2 0 stop)");
        big.showFrame();
        vexa::test::writeFile(dir.file("www/big.vxb"), big.build());
        const std::string portFile = dir.file("port");
        server = start({"python3", std::string(VEXA_SOURCE_DIR) + "/tests/e2e_network/loopback_server.py",
                        dir.file("www"), dir.file("log"), portFile},
                       nullptr);
        std::string port;
        for (int i = 0; i < 1000 && port.empty() && server; ++i) {
            const std::vector<uint8_t> bytes = vexa::test::readFile(portFile);
            port.assign(bytes.begin(), bytes.end());
            if (port.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        url = "http://127.0.0.1:" + port + "/big.vxb";
        vexa::test::MovieBuilder movie(6);
        movie.frameSize(20, 20);
        vexa::test::doAction(movie, "push \"" + url + "\", \"_level1\" getURL2 0 stop");
        movie.showFrame();
        shell = dir.file("shell.vxb");
        vexa::test::writeFile(shell, movie.build());
        vexa::test::MovieBuilder empty(6);
        empty.frameSize(20, 20);
        empty.showFrame();
        still = dir.file("still.vxb");
        vexa::test::writeFile(still, empty.build());
    }
    ~Served() {
        if (server) {
            kill(server, SIGTERM);
            finished(server);
        }
    }
};

Served& served() {
    static Served instance;
    return instance;
}

void PlayerLoad(benchmark::State& state) {
    Served& s = served();
    double first = 0;
    for (auto _ : state) {
        const Clock::time_point begin = Clock::now();
        int out = -1;
        const pid_t child = start({"stdbuf", "-oL", VEXA_BINARY, "run", s.shell, "--frames", "100000",
                                   "--bytes-per-tick", "1048576"},
                                  &out);
        if (!child) {
            state.SkipWithError("vexa did not start");
            break;
        }
        double last = 0;
        std::string line;
        char c;
        while (read(out, &c, 1) == 1) {
            if (c != '\n') {
                line += c;
                continue;
            }
            if (line == "first") first = millisecondsSince(begin);
            if (line == "last") last = millisecondsSince(begin);
            line.clear();
        }
        close(out);
        if (!finished(child) || first == 0 || last == 0) {
            state.SkipWithError("the movie did not arrive whole");
            break;
        }
        state.SetIterationTime(last / 1000);
    }
    state.counters["first_frame_ms"] = first;
}
BENCHMARK(PlayerLoad)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void CurlFetch(benchmark::State& state) {
    Served& s = served();
    for (auto _ : state) {
        const pid_t child = start({"curl", "-s", "-o", "/dev/null", s.url}, nullptr);
        if (!child || !finished(child)) {
            state.SkipWithError("curl failed");
            break;
        }
    }
}
BENCHMARK(CurlFetch)->UseRealTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The fixed costs of the two processes: vexa running one tick of a movie that loads
// nothing, and curl printing its version.
void PlayerStartOnly(benchmark::State& state) {
    Served& s = served();
    for (auto _ : state) {
        const pid_t child = start({"stdbuf", "-oL", VEXA_BINARY, "run", s.still, "--frames", "1"}, nullptr);
        if (!child || !finished(child)) {
            state.SkipWithError("vexa failed");
            break;
        }
    }
}
BENCHMARK(PlayerStartOnly)->UseRealTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void CurlStartOnly(benchmark::State& state) {
    for (auto _ : state) {
        const pid_t child = start({"curl", "--version"}, nullptr);
        if (!child || !finished(child)) {
            state.SkipWithError("curl failed");
            break;
        }
    }
}
BENCHMARK(CurlStartOnly)->UseRealTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
