// Start-up and shut-down of the desktop player around its main loop.
#pragma once

#include <string>
#include <vector>

namespace vexa {

class DesktopPlatform;

// Runs the player in a window: the host, its window and the movie (the arguments as one
// location, or the movie appended to the program), the file associations unless a movie
// is appended, the loop, then the shut-down. Returns the exit status.
int runDesktopPlayer(const std::vector<std::string>& arguments, DesktopPlatform& platform,
                     const std::string& programPath);

}  // namespace vexa
