// The vexa command line: the tool words (info, run, projector, --help, --version) and,
// for anything else, the movie to play.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "host/exit_status.h"

namespace vexa {

// Runs vexa with the arguments after the program name; output goes to out and err.
int runVexa(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err);

// The usage text of --help.
const char* vexaUsage();

}  // namespace vexa
