// The exec host command: a program from the folder twcommand beside the program file.
#pragma once

#include <string>
#include <string_view>

namespace vexa {

// An exec argument names a program only with the characters A-Z, a-z, 0-9, "." and "_";
// "." and ".." alone, and the empty argument, name none.
bool execArgumentAllowed(std::string_view argument);

// The folder twcommand beside the program file.
std::string twcommandFolder(const std::string& programPath);

// Starts twcommand/argument beside the program, with no arguments, no inherited open
// files and the twcommand folder as its current directory; no shell is involved.
// Returns whether it was started (nothing is reported to the movie either way).
bool startTwcommandProgram(const std::string& programPath, std::string_view argument);

}  // namespace vexa
