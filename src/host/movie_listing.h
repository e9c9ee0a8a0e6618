// Reading a movie file for the tools, and what the player does without a window: it
// lists the movie it was asked to play.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace vexa {

class MovieStream;

// Loads a movie file into stream; on failure prints one line to err and returns false.
bool loadMovieForTool(const std::string& path, MovieStream& stream, std::FILE* err);

// Prints `vexa info`'s text of the movie; the exit status.
int printMovieInfo(const MovieStream& stream, std::FILE* out);

// The player without a display: loads the movie the arguments name, or the one
// appended to programPath, and lists it, with a line on err saying why. The exit status.
int listMovieWithoutWindow(const std::vector<std::string>& arguments, const std::string& programPath,
                           std::FILE* out, std::FILE* err);

}  // namespace vexa
