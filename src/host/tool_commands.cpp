/*
 * Dispatches the vexa command line. runVexa checks the first argument for --help, --version, info,
 * projector or run; anything else, including no argument, is a movie to list without a display.
 * info and projector parse their own options and load the movie into a fresh Player's root stream
 * through loadForTool, then print it or write a projector. Failures print one "vexa:" line to err
 * and return a kExit status, and usage mistakes also print kUsage.
 */
#include "host/tool_commands.h"

#include <sys/stat.h>

#include <cstring>

#include "host/action_listing.h"
#include "host/command_line.h"
#include "host/movie_file.h"
#include "host/movie_info.h"
#include "host/projector_file.h"
#include "host/run_tool.h"
#include "host/version.h"
#include "movie/player.h"

namespace vexa {

namespace {

const char kUsage[] =
    "usage:\n"
    "  vexa [MOVIE]                     play a file path or URL in a window\n"
    "  vexa info MOVIE                  print the header, then one line per tag\n"
    "      --actions                    then list every action block, disassembled\n"
    "  vexa run MOVIE [options]         play headless; trace output goes to stdout, one line per call\n"
    "      --frames N                   frame ticks to run (default: the movie's frame count)\n"
    "      --bytes-per-tick K           stream the file in, K bytes before each tick\n"
    "      --dump-tree                  print the display tree after the last tick\n"
    "      --png FILE                   write the stage after the last tick as a PNG\n"
    "      --png-dir DIR                write every tick's stage as DIR/frame-0001.png, ...\n"
    "      --size WxH                   client size in pixels (default: the movie's size)\n"
    "      --quality NAME               LOW, MEDIUM, HIGH (default), BEST, AUTOLOW, AUTOHIGH ...\n"
    "      --pixel-format N             draw into target format N (0-8; default 7, 32 bits)\n"
    "      --trace-file FILE            write trace output to FILE instead of stdout\n"
    "      --slow-script abort|continue the answer to the slow-script question (default abort)\n"
    "      --events FILE                input events to replay, one per line: TICK KIND ARGS\n"
    "      --wav FILE                   write the mixed sound output\n"
    "  vexa projector MOVIE -o OUT      write a projector: this program with MOVIE appended\n"
    "  vexa --help | --version\n";

// Always returns kExitUsage, so callers can return its result directly.
int usageError(std::FILE* err, const char* why) {
    std::fprintf(err, "vexa: %s\n%s", why, kUsage);
    return kExitUsage;
}

// Loads a movie file into stream; on failure prints one line to err and returns false.
bool loadForTool(const std::string& path, MovieStream& stream, std::FILE* err) {
    // Both an unopened file and a nonzero error fail here; the message text comes from strerror of
    // load.error.
    MovieFileLoad load = loadMovieFile(path, stream);
    if (!load.opened || load.error != 0) {
        std::fprintf(err, "vexa: cannot read %s: %s\n", path.c_str(), std::strerror(load.error));
        return false;
    }
    // A file read without error can still be refused, and an empty problem string is the only way
    // to pass.
    std::string problem = movieReadProblem(stream);
    if (!problem.empty()) {
        std::fprintf(err, "vexa: %s: %s\n", path.c_str(), problem.c_str());
        return false;
    }
    return true;
}

int printInfo(const MovieStream& stream, std::FILE* out) {
    std::string text = describeMovie(stream);
    std::fwrite(text.data(), 1, text.size(), out);
    return kExitDone;
}

int infoCommand(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err) {
    std::string path;
    bool actions = false;
    for (size_t i = 1; i < arguments.size(); ++i) {
        // --actions is taken once, and a second one falls to the error branch. Other arguments
        // beginning with '-' are refused as paths, though a lone "-" is accepted. For example,
        // "info a.swf b.swf" fails on b.swf.
        if (arguments[i] == "--actions" && !actions) actions = true;
        else if (path.empty() && !(arguments[i].size() > 1 && arguments[i][0] == '-')) path = arguments[i];
        else return usageError(err, "info takes one movie and optionally --actions");
    }
    // "info --actions" with no movie reaches this line.
    if (path.empty()) return usageError(err, "info takes one movie");
    Player player;
    if (!loadForTool(path, player.rootMovie(), err)) return kExitUnreadable;
    // The status comes from printInfo alone, so the actions listing never changes the exit code.
    int status = printInfo(player.rootMovie(), out);
    if (actions) {
        std::string text = describeActions(player.rootMovie());
        std::fwrite(text.data(), 1, text.size(), out);
    }
    return status;
}

int projectorCommand(const std::vector<std::string>& arguments, std::FILE* err) {
    std::string moviePath, outputPath;
    for (size_t i = 1; i < arguments.size(); ++i) {
        // The argument after -o is taken as the output even if it begins with '-'. A trailing -o
        // with nothing after it falls to the error branch, because the middle branch excludes
        // "-o".
        if (arguments[i] == "-o" && i + 1 < arguments.size()) {
            if (!outputPath.empty()) return usageError(err, "projector takes one -o OUT");
            outputPath = arguments[++i];
        } else if (moviePath.empty() && arguments[i] != "-o") {
            moviePath = arguments[i];
        } else {
            return usageError(err, "projector takes one movie and -o OUT");
        }
    }
    if (moviePath.empty() || outputPath.empty()) return usageError(err, "projector takes one movie and -o OUT");

    Player player;
    MovieStream& movie = player.rootMovie();
    if (!loadForTool(moviePath, movie, err)) return kExitUnreadable;
    // Only a movie whose bytes have all arrived can be appended; received and totalLength are
    // printed to show how much is missing.
    if (!movie.complete()) {
        std::fprintf(err, "vexa: %s is incomplete: %d of %d bytes\n", moviePath.c_str(), movie.received, movie.totalLength);
        return kExitUnreadable;
    }
    if (!createProjector(movie, outputPath)) {
        std::fprintf(err, "vexa: cannot write the projector %s\n", outputPath.c_str());
        return kExitUnreadable;
    }
    struct stat info;
    if (stat(outputPath.c_str(), &info) == 0) {
        mode_t mode = info.st_mode & 07777;
        // Execute is always added for the owner, and for group and others only where they can
        // read. For example, 0644 becomes 0755 and 0600 becomes 0700.
        mode |= S_IXUSR | ((mode & S_IRGRP) ? S_IXGRP : 0) | ((mode & S_IROTH) ? S_IXOTH : 0);
        chmod(outputPath.c_str(), mode);
    }
    return kExitDone;
}

// The player without a display: loads the movie named on the command line, or the one
// appended to the program, and lists it.
int playCommand(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err) {
    Player player;
    MovieStream& movie = player.rootMovie();
    if (!arguments.empty()) {
        // Every argument is joined into one location before movieLocation interprets it.
        std::string location = movieLocation(joinArguments(arguments));
        std::fprintf(err, "vexa: no display to open the player window on; listing the movie instead\n");
        if (!loadForTool(location, movie, err)) return kExitUnreadable;
        return printInfo(movie, out);
    }
    // With no arguments, the only source is a movie appended to the running program;
    // loadAppendedMovie's default argument supplies that path.
    if (!loadAppendedMovie(movie)) {
        std::fprintf(err, "vexa: no movie named and none appended, and no display to open the player window on\n");
        return kExitUsage;
    }
    std::fprintf(err, "vexa: no display to open the player window on; listing the appended movie instead\n");
    // This check is needed because loadAppendedMovie only reports whether a trailer existed, not
    // whether the movie parsed.
    std::string problem = movieReadProblem(movie);
    if (!problem.empty()) {
        std::fprintf(err, "vexa: appended movie: %s\n", problem.c_str());
        return kExitUnreadable;
    }
    return printInfo(movie, out);
}

}  // namespace

const char* vexaUsage() { return kUsage; }

// Only arguments[0] is tested as a tool word, so a movie path that appears later is never mistaken
// for one.
int runVexa(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err) {
    if (!arguments.empty()) {
        const std::string& word = arguments[0];
        if (word == "--help") {
            std::fputs(kUsage, out);
            return kExitDone;
        }
        if (word == "--version") {
            std::fprintf(out, "vexa %s\n", vexaVersion());
            return kExitDone;
        }
        if (word == "info") return infoCommand(arguments, out, err);
        if (word == "projector") return projectorCommand(arguments, err);
        // The word stays in arguments, which is why infoCommand and projectorCommand start reading
        // at index 1.
        if (word == "run") return runTool(arguments, out, err);
    }
    return playCommand(arguments, out, err);
}

}  // namespace vexa
