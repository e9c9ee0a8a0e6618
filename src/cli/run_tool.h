// `vexa run MOVIE [options]`: plays a movie headless for a number of ticks of the
// virtual clock, optionally streaming it in as a slow network would.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "script/interpreter/script_bridges.h"

namespace vexa {

struct RunOptions {
    std::string movie;
    int64_t frames = -1;         // -1: the movie's frame count
    int64_t bytesPerTick = 0;    // 0: the whole file before the first tick
    int64_t loadTimeoutMs = 30000;  // a web load waits this long for the server
    bool dumpTree = false;
    std::string png;             // the stage after the last tick
    std::string pngDir;          // the stage after every tick: DIR/frame-0001.png, ...
    int32_t width = 0;           // 0: the movie's size
    int32_t height = 0;
    std::string quality = "HIGH";
    int32_t pixelFormat = 7;     // the 32-bit target
    std::string traceFile;       // empty: trace output goes to stdout
    std::string wav;             // the mixed sound of the run
    std::string events;          // input events to replay (see cli/event_replay.h)
    bool abortSlowScripts = true;  // the answer to the slow-script question
    uint32_t seed = kDefaultRandomSeed;  // of the script random generator
    double now = kDefaultStartTime;      // the wall clock's start, a time value
};

// Parses the arguments after "run"; on failure error says why.
bool parseRunOptions(const std::vector<std::string>& arguments, RunOptions& options, std::string& error);

// The run tool; arguments[0] is "run". Returns the exit status.
int runTool(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err);

}  // namespace vexa
