// The start-up rules for the movie argument: only one argument is understood, and
// everything after the program name is taken as one path or URL.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vexa {

// The argument string of a raw command line: the program name is skipped (a quoted one
// up to its closing quote, else every character above space), then every character
// from 1 to 32.
std::string_view argumentString(std::string_view commandLine);

// The movie location of an argument string: one that begins with a double quote loses
// that first character and its last character (the closing quote is assumed last).
std::string movieLocation(std::string_view arguments);

// The argument string of an already split argument list: the words joined by single spaces.
std::string joinArguments(const std::vector<std::string>& words);

}  // namespace vexa
