// Where the running program's file is.
#pragma once

#include <string>

namespace vexa {

// The absolute path of the running program's file, or empty when it cannot be found.
std::string runningProgramPath();

}  // namespace vexa
