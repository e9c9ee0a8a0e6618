// The two programs: vexa, the command-line tools with the headless player, and
// vexa-player beside it, the desktop player with its window. vexa starts vexa-player
// for a window, so that the tools never load the windowing libraries; a projector is
// vexa-player with a movie appended.
#pragma once

#include <string>

namespace vexa {

constexpr const char* kPlayerProgramName = "vexa-player";

// The desktop player in the folder of programPath; empty when there is none.
std::string playerProgramBeside(const std::string& programPath);

}  // namespace vexa
