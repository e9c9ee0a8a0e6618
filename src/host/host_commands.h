// Host commands that movies send as URLs beginning with "TWCommand:", their argument
// rule, and the exec command's program folder.
#pragma once

#include <string>
#include <string_view>

namespace vexa {

enum class HostCommandKind : uint8_t { none, quit, fullScreen, allowScale, showMenu, trapAllKeys, exec };

// The command of a URL; the prefix and the names are matched without regard to ASCII
// case. none for other URLs and unknown names.
HostCommandKind parseHostCommand(std::string_view url);

// True when the argument parses as a number other than 0, or is "true" or "yes" in any case.
bool hostArgumentIsTrue(std::string_view argument);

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
