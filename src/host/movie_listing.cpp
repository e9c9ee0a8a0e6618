/*
 * Front ends for the command-line tools. loadMovieForTool reads a file and checks it with
 * movieReadProblem, and printMovieInfo writes describeMovie's text. listMovieWithoutWindow lists a
 * named or appended movie when no window can be opened.
 */
#include "host/movie_listing.h"

#include <cstring>

#include "host/command_line.h"
#include "host/exit_status.h"
#include "host/movie_file.h"
#include "host/movie_info.h"
#include "host/projector_file.h"
#include "movie/levels.h"

namespace vexa {

bool loadMovieForTool(const std::string& path, MovieStream& stream, std::FILE* err) {
    MovieFileLoad load = loadMovieFile(path, stream);
    // An open failure and a read error both land here; strerror of the stored errno names the
    // cause.
    if (!load.opened || load.error != 0) {
        std::fprintf(err, "vexa: cannot read %s: %s\n", path.c_str(), std::strerror(load.error));
        return false;
    }
    std::string problem = movieReadProblem(stream);
    if (!problem.empty()) {
        std::fprintf(err, "vexa: %s: %s\n", path.c_str(), problem.c_str());
        return false;
    }
    return true;
}

int printMovieInfo(const MovieStream& stream, std::FILE* out) {
    std::string text = describeMovie(stream);
    std::fwrite(text.data(), 1, text.size(), out);
    return kExitDone;
}

int listMovieWithoutWindow(const std::vector<std::string>& arguments, const std::string& programPath,
                           std::FILE* out, std::FILE* err) {
    // The movie model alone: listing runs none of the movie's scripts.
    Levels levels;
    MovieStream& movie = levels.rootMovie();
    if (!arguments.empty()) {
        // All arguments are rejoined with single spaces and unquoted, so a path with spaces that
        // was split into words still names one file.
        std::string location = movieLocation(joinArguments(arguments));
        std::fprintf(err, "vexa: no display to open the player window on; listing the movie instead\n");
        if (!loadMovieForTool(location, movie, err)) return kExitUnreadable;
        return printMovieInfo(movie, out);
    }
    // With no argument, the movie appended to the program file is tried; finding none is a usage
    // error.
    if (!loadAppendedMovie(movie, programPath)) {
        std::fprintf(err, "vexa: no movie named and none appended, and no display to open the player window on\n");
        return kExitUsage;
    }
    std::fprintf(err, "vexa: no display to open the player window on; listing the appended movie instead\n");
    // The appended movie does not pass through loadMovieForTool, so its header is checked here.
    std::string problem = movieReadProblem(movie);
    if (!problem.empty()) {
        std::fprintf(err, "vexa: appended movie: %s\n", problem.c_str());
        return kExitUnreadable;
    }
    return printMovieInfo(movie, out);
}

}  // namespace vexa
