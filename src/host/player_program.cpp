/*
 * Finds the desktop player in the same folder as a given program path, returning it only when it
 * is executable.
 */
#include "host/player_program.h"

#include <unistd.h>

namespace vexa {

std::string playerProgramBeside(const std::string& programPath) {
    size_t slash = programPath.rfind('/');
    // A path with no slash has no folder to look in.
    if (slash == std::string::npos) return std::string();
    std::string path = programPath.substr(0, slash + 1) + kPlayerProgramName;
    return access(path.c_str(), X_OK) == 0 ? path : std::string();
}

}  // namespace vexa
