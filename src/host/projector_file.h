// Projector files: a copy of the program with an uncompressed movie appended and an
// 8-byte trailer (magic 0xFA123456, then the movie's length, little-endian) after it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/program_path.h"

namespace vexa {

class MovieStream;

constexpr uint32_t kProjectorMagic = 0xFA123456;
constexpr int64_t kProjectorTrailerSize = 8;
// The appended movie is pushed into its stream in pieces of this size.
constexpr size_t kAppendedMoviePiece = 1024;

struct ProjectorTrailer {
    uint32_t magic = 0;
    uint32_t movieLength = 0;
};

// The trailer at the end of the file at path, when its last 8 bytes are one.
std::optional<ProjectorTrailer> readProjectorTrailer(const std::string& path);

// Looks for a movie appended to the program file; when there is a trailer, resets the
// stream, sets its URLs to the program path, pushes the movie into it and lets it
// process what arrived. Returns whether a trailer was found (projector mode). A
// trailer whose length reaches before the start of the file gives the stream no data.
bool loadAppendedMovie(MovieStream& stream, const std::string& programPath = runningProgramPath());

// Writes destination: a copy of the program file with the movie's uncompressed image
// and a trailer appended; a movie already appended to the program is replaced, not
// stacked. Refuses to overwrite the program itself or the running program; a
// half-written destination is deleted. Returns whether it succeeded.
bool createProjector(const MovieStream& movie, const std::string& destination,
                     const std::string& programPath = runningProgramPath());

}  // namespace vexa
