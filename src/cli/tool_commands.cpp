/*
 * Dispatches the vexa command line: runVexa maps the arguments to a tool word and hands them to
 * the help or version printer, the info or projector command here, or the run tool. Anything else
 * goes to the movie listing, together with the running program's path. The info and projector
 * commands each load the movie into the root movie of a fresh Levels player through
 * loadMovieForTool before doing their work. Every argument error goes through usageError, which
 * prints the reason and then the whole usage text, and returns the usage exit status.
 */
#include "cli/tool_commands.h"

#include <sys/stat.h>

#include <cstring>

#include "cli/action_listing.h"
#include "cli/run_tool.h"
#include "host/command_line.h"
#include "host/exit_status.h"
#include "host/movie_file.h"
#include "host/movie_info.h"
#include "host/movie_listing.h"
#include "host/player_program.h"
#include "host/projector_file.h"
#include "host/tool_words.h"
#include "host/version.h"
#include "movie/levels.h"

namespace vexa {

namespace {

// Printed whole by --help to out and after each usage error to err; vexaUsage hands out this same
// text.
const char kUsage[] =
    "usage:\n"
    "  vexa [MOVIE]                     play a file path or URL in a window\n"
    "  vexa info MOVIE                  print the header, then one line per tag and font\n"
    "      --actions                    then list every action block, disassembled\n"
    "  vexa run MOVIE [options]         play headless; trace output goes to stdout, one line per call\n"
    "                                   (MOVIE may be an http or https URL: fetched whole first)\n"
    "      --frames N                   frame ticks to run (default: the movie's frame count)\n"
    "      --bytes-per-tick K           stream the file in, K bytes before each tick\n"
    "                                   (and each load the movie asks for, K bytes a tick)\n"
    "      --load-timeout MS            a web load fails when the server is silent this long\n"
    "                                   (default 30000)\n"
    "      --dump-tree                  print the display tree after the last tick\n"
    "      --png FILE                   write the stage after the last tick as a PNG\n"
    "      --png-dir DIR                write every tick's stage as DIR/frame-0001.png, ...\n"
    "      --size WxH                   client size in pixels (default: the movie's size)\n"
    "      --quality NAME               LOW, MEDIUM, HIGH (default), BEST, AUTOLOW, AUTOHIGH ...\n"
    "      --pixel-format N             draw into target format N (0-8; default 7, 32 bits)\n"
    "      --wav FILE                   write the mixed sound (44.1 kHz 16-bit stereo WAV)\n"
    "      --events FILE                replay input: one event per line, TICK KIND ARGS, applied\n"
    "                                   before frame tick TICK (the first is 1): move X Y, down X Y,\n"
    "                                   up X Y, wheel X Y LINES (client pixels), keydown KEY,\n"
    "                                   keyup KEY (A, 7, Enter, Space, Tab, Left, Shift, F1 ... or\n"
    "                                   a virtual-key code), type TEXT; # starts a comment line\n"
    "      --trace-file FILE            write trace output to FILE instead of stdout\n"
    "      --slow-script abort|continue the answer to the slow-script question (default abort)\n"
    "      --seed N                     seed of the script random generator (default: fixed)\n"
    "      --now TIME                   the wall clock's start, ISO 8601 with a zone such as\n"
    "                                   2004-03-02T09:05:07+01:00 (default 2000-01-01T00:00:00Z);\n"
    "                                   it moves one frame interval per tick\n"
    "  vexa projector MOVIE -o OUT      write a projector: the player program with MOVIE appended\n"
    "  vexa --help | --version\n";

// The reason comes first on its own line, then the usage text, which ends in its own newline.
int usageError(std::FILE* err, const char* why) {
    std::fprintf(err, "vexa: %s\n%s", why, kUsage);
    return kExitUsage;
}

// Takes the movie and --actions in any order; a second --actions, a second movie or any other word
// starting with '-' is a usage error. A lone "-" counts as a movie path, because only words longer
// than one character are taken as options.
int infoCommand(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err) {
    std::string path;
    bool actions = false;
    for (size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--actions" && !actions) actions = true;
        else if (path.empty() && !(arguments[i].size() > 1 && arguments[i][0] == '-')) path = arguments[i];
        else return usageError(err, "info takes one movie and optionally --actions");
    }
    // Reached when there are no arguments at all, or only --actions.
    if (path.empty()) return usageError(err, "info takes one movie");
    Levels player;
    // loadMovieForTool reports the load failure itself on err; this only turns it into the
    // unreadable exit status.
    if (!loadMovieForTool(path, player.rootMovie(), err)) return kExitUnreadable;
    // The exit status comes from the header and tag listing; the action listing written after it
    // does not change it.
    int status = printMovieInfo(player.rootMovie(), out);
    if (actions) {
        std::string text = describeActions(player.rootMovie());
        std::fwrite(text.data(), 1, text.size(), out);
    }
    return status;
}

// "-o" must have a following word, which becomes the output path; a trailing "-o", a second -o OUT
// or a second movie is a usage error.
int projectorCommand(const std::vector<std::string>& arguments, std::FILE* err) {
    std::string moviePath, outputPath;
    for (size_t i = 1; i < arguments.size(); ++i) {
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

    Levels player;
    MovieStream& movie = player.rootMovie();
    if (!loadMovieForTool(moviePath, movie, err)) return kExitUnreadable;
    // A projector needs every byte of the movie; printing received and totalLength shows how much
    // of a truncated file was read.
    if (!movie.complete()) {
        std::fprintf(err, "vexa: %s is incomplete: %d of %d bytes\n", moviePath.c_str(), movie.received, movie.totalLength);
        return kExitUnreadable;
    }
    // The desktop player plays a projector's movie in its window; without one beside
    // this program, the projector is this program.
    std::string program = playerProgramBeside(runningProgramPath());
    // Falls back to this program itself when no player program is found beside it.
    if (program.empty()) program = runningProgramPath();
    if (!createProjector(movie, outputPath, program)) {
        std::fprintf(err, "vexa: cannot write the projector %s\n", outputPath.c_str());
        return kExitUnreadable;
    }
    // Makes the projector executable as far as it is readable: execute for the owner always, and
    // for group and others only where they can read. A file created as 0644 becomes 0755, and one
    // created as 0600 becomes 0700. If stat fails the mode stays as it is, and the chmod result is
    // not checked.
    struct stat info;
    if (stat(outputPath.c_str(), &info) == 0) {
        mode_t mode = info.st_mode & 07777;
        mode |= S_IXUSR | ((mode & S_IRGRP) ? S_IXGRP : 0) | ((mode & S_IROTH) ? S_IXOTH : 0);
        chmod(outputPath.c_str(), mode);
    }
    return kExitDone;
}

}  // namespace

const char* vexaUsage() { return kUsage; }

// Help and version print to out and succeed; info, projector and run return their own statuses.
int runVexa(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err) {
    switch (toolWordOf(arguments)) {
    case ToolWord::help:
        std::fputs(kUsage, out);
        return kExitDone;
    case ToolWord::version:
        std::fprintf(out, "vexa %s\n", vexaVersion());
        return kExitDone;
    case ToolWord::info:
        return infoCommand(arguments, out, err);
    case ToolWord::projector:
        return projectorCommand(arguments, err);
    case ToolWord::run:
        return runTool(arguments, out, err);
    // No tool word: the arguments name a movie and are handled after the switch.
    case ToolWord::none:
        break;
    }
    return listMovieWithoutWindow(arguments, runningProgramPath(), out, err);
}

}  // namespace vexa
