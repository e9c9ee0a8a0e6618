// The built-in library as the engine embeds it: the assembled block wrapped in a movie of
// its own (uncompressed signature, version 7, a background color tag and one tagDoAction
// in a single frame), that movie compressed as one zlib stream, and the C++ source that
// holds the compressed bytes for the engine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vexa::tools {

// The library movie around an action block (the block ends with its end code).
std::vector<uint8_t> libraryMovie(const std::vector<uint8_t>& block);
// The bytes as one zlib stream; empty when zlib fails.
std::vector<uint8_t> zlibCompress(const std::vector<uint8_t>& bytes);
// A C++ source file defining compressedLibraryMovie() (script/library/library_movie.h)
// over the compressed bytes.
std::string librarySource(const std::vector<uint8_t>& compressed);

}  // namespace vexa::tools
