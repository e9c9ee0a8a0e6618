// Start-up of the command-line tools as whole processes: `vexa --version`, `vexa info` on
// the demo movie and a one-frame headless run of it that writes a PNG. Each is started
// with posix_spawn (output to /dev/null) and waited for; the time is wall time per
// process, the child's loading, linking and work included. Goals: 5, 5 and 20 ms.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace {

// Runs the program argv[0] to its end; false when it does not start or does not exit 0.
bool runQuietly(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child;
    int error = posix_spawn(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return false;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void timeProcess(benchmark::State& state, const std::vector<std::string>& argv) {
    for (auto _ : state) {
        if (!runQuietly(argv)) {
            state.SkipWithError("the process did not start or did not exit 0");
            break;
        }
    }
}

void versionStartup(benchmark::State& state) { timeProcess(state, {VEXA_BINARY, "--version"}); }

void infoStartup(benchmark::State& state) { timeProcess(state, {VEXA_BINARY, "info", VEXA_DEMO_MOVIE}); }

void runOneFrameStartup(benchmark::State& state) {
    vexa::test::TempDir scratch;
    timeProcess(state, {VEXA_BINARY, "run", VEXA_DEMO_MOVIE, "--frames", "1", "--png", scratch.file("frame.png")});
}

}  // namespace

BENCHMARK(versionStartup)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(infoStartup)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(runOneFrameStartup)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
