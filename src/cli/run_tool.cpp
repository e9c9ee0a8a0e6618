/*
 * Carries out `vexa run`: it parses the run options against a table, reads the movie from a file
 * or a web location along with the optional event file, and checks the movie with a separate
 * MovieStream before playing it. It then sets up a HeadlessHost from the options and opens the
 * stage and the WAV output as needed. The tick loop feeds the file into the root movie, replays
 * due events, ticks, and writes numbered PNG frames. Afterwards it writes the final PNG, finishes
 * the WAV, flushes the trace, sends the shutdown request and, when asked, prints the display tree;
 * each failure prints one message on err and returns an exit code.
 */
#include "cli/run_tool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <string_view>

#include "base/file_handles.h"
#include "cli/display_tree_dump.h"
#include "cli/event_replay.h"
#include "cli/headless_host.h"
#include "cli/iso_time.h"
#include "cli/tool_commands.h"
#include "cli/web_movie_fetch.h"
#include "host/movie_info.h"
#include "host/shutdown_request.h"
#include "movie/movie_stream.h"
#include "player/composition/quality.h"
#include "player/load_requests.h"
#include "player/player_scripts.h"
#include "render/render_target.h"

namespace vexa {

namespace {

// A count option: a whole number from minimum up.
bool parseCount(std::string_view text, int64_t minimum, int64_t& value) {
    // from_chars fails on an empty text and the end check rejects trailing characters, so "10"
    // passes while "10ms" and "" fail; a negative value passes only when minimum allows it.
    int64_t parsed = 0;
    auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (problem != std::errc() || end != text.data() + text.size() || parsed < minimum) return false;
    value = parsed;
    return true;
}

// One row of kRunOptions: the exact option word, whether the next argument is its value, the
// function that stores it, and the message shown when that function returns false.
struct RunOption {
    const char* name;
    bool takesValue;
    // Stores the value; false when it is not acceptable.
    bool (*apply)(RunOptions& options, std::string_view value);
    const char* valueProblem;
};

// WIDTHxHEIGHT, each side 1..kMaxRunSide pixels.
bool parseSize(std::string_view text, RunOptions& options) {
    // The first 'x' splits the sides: "640x480" gives 640 and 480, while "640x", "x480" and
    // "640X480" fail.
    size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    int64_t width = 0, height = 0;
    if (!parseCount(text.substr(0, x), 1, width) || !parseCount(text.substr(x + 1), 1, height)) return false;
    if (width > kMaxRunSide || height > kMaxRunSide) return false;
    options.width = static_cast<int32_t>(width);
    options.height = static_cast<int32_t>(height);
    return true;
}

bool parseQuality(std::string_view text, RunOptions& options) {
    composition::Quality quality;
    // The name is only checked here and kept as text; runTool parses it again to fill the host's
    // quality fields.
    if (!composition::parseQualityName(text, quality)) return false;
    options.quality.assign(text);
    return true;
}

bool parsePixelFormat(std::string_view text, RunOptions& options) {
    int64_t format = 0;
    // Accepted formats run from 0 to kPixelFormatCount - 1.
    if (!parseCount(text, 0, format) || format >= kPixelFormatCount) return false;
    options.pixelFormat = static_cast<int32_t>(format);
    return true;
}

bool parseSlowScript(std::string_view text, RunOptions& options) {
    if (text == "abort") options.abortSlowScripts = true;
    else if (text == "continue") options.abortSlowScripts = false;
    else return false;
    return true;
}

bool parseSeed(std::string_view text, RunOptions& options) {
    int64_t seed = 0;
    // The upper bound keeps the cast to uint32_t exact.
    if (!parseCount(text, 0, seed) || seed > UINT32_MAX) return false;
    options.seed = static_cast<uint32_t>(seed);
    return true;
}

// Captureless lambdas convert to the apply function pointer. The file-name options store the value
// and fail only on an empty string, and --dump-tree takes no value and always succeeds.
const RunOption kRunOptions[] = {
    {"--frames", true, [](RunOptions& o, std::string_view v) { return parseCount(v, 0, o.frames); },
     "--frames takes a whole number of ticks"},
    {"--bytes-per-tick", true, [](RunOptions& o, std::string_view v) { return parseCount(v, 1, o.bytesPerTick); },
     "--bytes-per-tick takes a whole number above 0"},
    {"--load-timeout", true,
     [](RunOptions& o, std::string_view v) { return parseCount(v, 1, o.loadTimeoutMs) && o.loadTimeoutMs <= 600000; },
     "--load-timeout takes milliseconds from 1 to 600000"},
    {"--dump-tree", false, [](RunOptions& o, std::string_view) { return o.dumpTree = true; }, ""},
    {"--png", true, [](RunOptions& o, std::string_view v) { return !(o.png = v).empty(); }, "--png takes a file name"},
    {"--png-dir", true, [](RunOptions& o, std::string_view v) { return !(o.pngDir = v).empty(); },
     "--png-dir takes a directory"},
    {"--size", true, [](RunOptions& o, std::string_view v) { return parseSize(v, o); },
     "--size takes WIDTHxHEIGHT, each 1 to 4096 pixels"},
    {"--quality", true, [](RunOptions& o, std::string_view v) { return parseQuality(v, o); },
     "--quality takes LOW, MEDIUM, HIGH, BEST, AUTOLOW, AUTOMEDIUM or AUTOHIGH"},
    {"--pixel-format", true, [](RunOptions& o, std::string_view v) { return parsePixelFormat(v, o); },
     "--pixel-format takes a target format from 0 to 8"},
    {"--wav", true, [](RunOptions& o, std::string_view v) { return !(o.wav = v).empty(); }, "--wav takes a file name"},
    {"--events", true, [](RunOptions& o, std::string_view v) { return !(o.events = v).empty(); },
     "--events takes a file name"},
    {"--trace-file", true, [](RunOptions& o, std::string_view v) { return !(o.traceFile = v).empty(); },
     "--trace-file takes a file name"},
    {"--slow-script", true, [](RunOptions& o, std::string_view v) { return parseSlowScript(v, o); },
     "--slow-script takes abort or continue"},
    {"--seed", true, [](RunOptions& o, std::string_view v) { return parseSeed(v, o); },
     "--seed takes a whole number from 0 to 4294967295"},
    {"--now", true, [](RunOptions& o, std::string_view v) { return parseIsoTime(v, o.now); },
     "--now takes an ISO 8601 time with its zone, such as 2004-03-02T09:05:07+01:00 or 2000-01-01T00:00:00Z"},
};

const RunOption* findOption(std::string_view name) {
    for (const RunOption& option : kRunOptions) {
        // Names match exactly, so "--frames=3" is an unknown option; the value must be the next
        // argument.
        if (name == option.name) return &option;
    }
    return nullptr;
}

// The whole file; errno on failure.
int readWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    // O_CLOEXEC keeps the descriptor from passing to a program started with exec.
    FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) return errno;
    uint8_t piece[64 * 1024];
    int error = 0;
    for (;;) {
        ssize_t got = read(file.get(), piece, sizeof piece);
        // A read cut short by a signal is retried; any other error ends the loop with that errno,
        // keeping the bytes read so far.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) error = errno;
        // A read of 0 is the end of the file, and the function then returns 0.
        if (got <= 0) break;
        bytes.insert(bytes.end(), piece, piece + got);
    }
    return error;
}

// An existing directory, or one made now.
bool makeDirectory(const std::string& path, std::FILE* err) {
    struct stat info;
    // An existing directory is used as it is; mkdir makes only the last path component, with mode
    // 0777 reduced by the process umask.
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return true;
    // When the path exists but is not a directory, mkdir fails and the message gives the reason.
    if (mkdir(path.c_str(), 0777) == 0) return true;
    std::fprintf(err, "vexa: cannot make the directory %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
}

bool writeFrame(const HeadlessHost& host, const std::string& path, std::FILE* err) {
    if (host.writeStage(path)) return true;
    std::fprintf(err, "vexa: cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

bool parseRunOptions(const std::vector<std::string>& arguments, RunOptions& options, std::string& error) {
    // Index 0 is skipped; only the words after it are options or the movie.
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        // A word that starts with '-' and is longer than one character is an option; a lone "-"
        // counts as the movie name.
        if (word.size() > 1 && word[0] == '-') {
            const RunOption* option = findOption(word);
            if (!option) {
                error = "unknown run option " + word;
                return false;
            }
            std::string_view value;
            if (option->takesValue) {
                if (i + 1 >= arguments.size()) {
                    error = std::string(option->name) + " needs a value";
                    return false;
                }
                // The value is the next argument whatever it looks like, so "--png --size" stores
                // "--size" as the file name.
                value = arguments[++i];
            }
            if (!option->apply(options, value)) {
                error = option->valueProblem;
                return false;
            }
        } else if (options.movie.empty()) {
            options.movie = word;
        } else {
            error = "run takes one movie";
            return false;
        }
    }
    if (options.movie.empty()) {
        error = "run needs a movie";
        return false;
    }
    return true;
}

int runTool(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err) {
    RunOptions options;
    std::string error;
    if (!parseRunOptions(arguments, options, error)) {
        std::fprintf(err, "vexa: %s (see vexa --help)\n", error.c_str());
        return kExitUsage;
    }
    std::vector<uint8_t> file;
    // A web location is fetched whole before the run, bounded by --load-timeout; anything else is
    // read as a local file.
    if (isWebLocation(options.movie)) {
        std::string problem;
        if (!fetchWebMovie(options.movie, static_cast<int32_t>(options.loadTimeoutMs), file, problem)) {
            std::fprintf(err, "vexa: cannot read %s: %s\n", options.movie.c_str(), problem.c_str());
            return kExitUnreadable;
        }
    } else if (int problem = readWholeFile(options.movie, file)) {
        std::fprintf(err, "vexa: cannot read %s: %s\n", options.movie.c_str(), std::strerror(problem));
        return kExitUnreadable;
    }
    std::vector<ReplayEvent> events;
    if (!options.events.empty()) {
        std::vector<uint8_t> text;
        if (int problem = readWholeFile(options.events, text)) {
            std::fprintf(err, "vexa: cannot read %s: %s\n", options.events.c_str(), std::strerror(problem));
            return kExitUsage;
        }
        // The bytes are viewed as text without a copy; on failure error names the bad line.
        if (!parseEvents(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), events, error)) {
            std::fprintf(err, "vexa: %s: %s\n", options.events.c_str(), error.c_str());
            return kExitUsage;
        }
    }
    int32_t movieWidth = 0, movieHeight = 0;
    {
        // Header problems, the frame count and size, from a look at the whole file.
        MovieStream look;
        // The whole file goes at once into this separate stream, so the header check and the size
        // do not depend on --bytes-per-tick; the stream ends with the scope, before the host is
        // made.
        look.pushBytes(file.data(), file.size());
        std::string problem = movieReadProblem(look);
        if (!problem.empty()) {
            std::fprintf(err, "vexa: %s: %s\n", options.movie.c_str(), problem.c_str());
            return kExitUnreadable;
        }
        // --frames accepts only 0 up, so a negative value here was not set by it; it becomes the
        // movie's frame count, or 0 when the header could not be read.
        if (options.frames < 0) options.frames = look.headerParsed ? look.frameCount : 0;
        movieWidth = look.widthPixels();
        movieHeight = look.heightPixels();
    }

    // Closed when the run ends.
    StdioFile traceFile;
    if (!options.traceFile.empty()) {
        // The "we" mode opens for writing with close-on-exec, a glibc mode flag.
        traceFile = StdioFile(std::fopen(options.traceFile.c_str(), "we"));
        if (!traceFile) {
            std::fprintf(err, "vexa: cannot write %s: %s\n", options.traceFile.c_str(), std::strerror(errno));
            return kExitUnreadable;
        }
    }

    HeadlessHost host;
    // Without --trace-file, traced lines go to out.
    host.traceFile = traceFile ? traceFile.get() : out;
    host.abortSlowScripts = options.abortSlowScripts;
    host.seed = options.seed;
    host.startTime = options.now;
    composition::Quality quality;
    // The name was checked when the options were parsed; the result only fills the host's quality
    // fields.
    composition::parseQualityName(options.quality, quality);
    host.quality = quality.level;
    host.autoQuality = quality.autoQuality;
    host.bestQuality = quality.best;
    MovieStream& movie = host.rootMovie();
    movie.url = options.movie;
    host.loadBytesPerTick = static_cast<size_t>(options.bytesPerTick);
    // Web loads arrive between ticks in full (or K bytes a tick) whatever the server's
    // pace, so that a run gives the same output every time.
    NetworkLoads& network = host.scripts().loads().network;
    network.waitForPieces = true;
    network.timeoutMs = static_cast<int32_t>(options.loadTimeoutMs);
    // Either PNG option means the stage is drawn after each tick.
    const bool pictures = !options.png.empty() || !options.pngDir.empty();
    // Replayed mouse points go through the stage's layout, so events need a stage too.
    if (pictures || !options.events.empty()) {
        // The directory is made before the stage and before any tick, so a bad --png-dir stops the
        // run at once.
        if (!options.pngDir.empty() && !makeDirectory(options.pngDir, err)) return kExitUnreadable;
        // A side not given by --size takes the movie's pixel size; openStage clamps it to
        // 1..kMaxRunSide, so a movie side of 0 becomes 1.
        int32_t width = options.width > 0 ? options.width : movieWidth;
        int32_t height = options.height > 0 ? options.height : movieHeight;
        if (!host.openStage(width, height, options.pixelFormat)) {
            std::fprintf(err, "vexa: cannot make a %dx%d stage bitmap\n", width, height);
            return kExitUnreadable;
        }
    }
    if (!options.wav.empty() && !host.openSoundFile(options.wav)) {
        std::fprintf(err, "vexa: cannot write %s: %s\n", options.wav.c_str(), std::strerror(errno));
        return kExitUnreadable;
    }
    EventReplay replay(std::move(events));
    size_t sent = 0;
    // The loop ends early once the movie sends quit; with --frames 0 it does not run, and --png
    // then writes the stage as it was before any tick.
    for (int64_t tick = 0; tick < options.frames && !host.quitReceived; ++tick) {
        // With --bytes-per-tick K each tick gets up to K more bytes, and without it the first tick
        // gets the whole file: a 10000-byte file at 4096 a tick arrives as 4096, 4096, 1808, then
        // 0.
        size_t piece = options.bytesPerTick > 0 ? static_cast<size_t>(options.bytesPerTick) : file.size();
        piece = std::min(piece, file.size() - sent);
        // A movie loaded into level 0 has taken the file's place: the rest stays out.
        const bool replaced = movie.url != options.movie;
        // The first tick pushes even when the file is empty; later ticks with nothing left push
        // nothing.
        if (!replaced && (piece > 0 || sent == 0)) movie.pushBytes(file.data() + sent, piece);
        // sent moves on even after a replacement, so the bytes held back are never pushed later.
        sent += piece;
        // The replay counts ticks from 1, so events at tick 1 are applied before the first host
        // tick.
        replay.beforeTick(host, tick + 1);
        host.tick();
        if (!pictures) continue;
        host.drawStage();
        if (!options.pngDir.empty()) {
            char name[32];
            // Frames are named by tick from 1, padded to four digits: tick 1 writes frame-0001.png
            // and tick 12345 writes frame-12345.png.
            std::snprintf(name, sizeof name, "/frame-%04lld.png", static_cast<long long>(tick + 1));
            if (!writeFrame(host, options.pngDir + name, err)) return kExitUnreadable;
        }
    }
    // The final picture is drawn once more after the loop, so it shows the stage after the last
    // tick.
    if (pictures && !options.png.empty()) {
        host.drawStage();
        if (!writeFrame(host, options.png, err)) return kExitUnreadable;
    }
    // finishSoundFile returns true when no WAV file was opened.
    if (!host.finishSoundFile()) {
        std::fprintf(err, "vexa: cannot write %s\n", options.wav.c_str());
        return kExitUnreadable;
    }
    // Whatever the movie traced reaches its stream before the shutdown request is sent and before
    // the tree is written to out.
    std::fflush(host.traceFile);
    sendShutdownRequest(host);
    if (options.dumpTree) {
        std::string tree = dumpDisplayTree(host);
        std::fwrite(tree.data(), 1, tree.size(), out);
    }
    return kExitDone;
}

}  // namespace vexa
