// `vexa info --actions`: every action block of a movie (frame actions, init actions,
// button actions, clip-action records; inside sprites too), each under a header line
// that names its tag offset and kind, disassembled.
#pragma once

#include <string>

namespace vexa {

class MovieStream;

std::string describeActions(const MovieStream& stream);

}  // namespace vexa
