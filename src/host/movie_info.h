// The text of `vexa info`: the header lines, then one line per tag.
#pragma once

#include <cstdint>
#include <string>

namespace vexa {

class MovieStream;

// Why the stream cannot be read as a movie (missing header, wrong signature, total
// length below 8, no memory); empty when it can be listed.
std::string movieReadProblem(const MovieStream& stream);

// An 8.8 frame rate as a decimal number rounded to two places, without trailing zeros.
std::string formatFrameRate(uint16_t eightEight);

// The header lines, the tag list (OFFSET CODE NAME LENGTH; tags of a sprite indented
// by two spaces), and for a movie that has not fully arrived a last line
// "incomplete: N of M bytes". A corrupt tag header ends the list with a line saying so.
std::string describeMovie(const MovieStream& stream);

}  // namespace vexa
