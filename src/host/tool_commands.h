// The vexa command line: the tool words (info, run, projector, --help, --version) and,
// for anything else, the movie to play.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace vexa {

// Exit statuses.
constexpr int kExitDone = 0;
constexpr int kExitUsage = 1;
constexpr int kExitUnreadable = 2;

// Runs vexa with the arguments after the program name; output goes to out and err.
int runVexa(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err);

// The usage text of --help.
const char* vexaUsage();

}  // namespace vexa
