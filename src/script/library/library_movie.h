// The built-in library movie, embedded in the program: made at build time from the
// assembler text beside this header (one zlib stream of an uncompressed version 7 movie
// whose single frame holds one action block that builds the built-in classes).
#pragma once

#include <cstdint>
#include <span>

namespace vexa {

std::span<const uint8_t> compressedLibraryMovie();

}  // namespace vexa
