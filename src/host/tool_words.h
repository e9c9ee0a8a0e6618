// The words that make the vexa program a command-line tool instead of a player: the
// first argument is looked up here, and anything else is a movie to play.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vexa {

enum class ToolWord : uint8_t { none, info, run, projector, help, version };

// The tool the first argument names; none for a movie location or no argument.
ToolWord toolWordOf(const std::vector<std::string>& arguments);

}  // namespace vexa
