// Reading a movie from a local file into a stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vexa {

class MovieStream;

struct MovieFileLoad {
    bool opened = false;
    int error = 0;          // errno when the file could not be opened or read
    int64_t bytesRead = 0;
};

// Pushes the file's bytes into the stream in pieces of pieceSize, then lets the stream
// process what arrived.
MovieFileLoad loadMovieFile(const std::string& path, MovieStream& stream, size_t pieceSize = 64 * 1024);

}  // namespace vexa
