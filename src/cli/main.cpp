// Process entry of vexa: a tool word runs the command-line tool; anything else is a
// movie to play, handed to the desktop player beside this program (which then takes
// this process's place). Without one, the movie is listed instead.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/memory_pools.h"
#include "cli/tool_commands.h"
#include "host/player_program.h"
#include "host/tool_words.h"
#include "platform/program_path.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (argc > 0 && vexa::toolWordOf(arguments) == vexa::ToolWord::none) {
        std::string player = vexa::playerProgramBeside(vexa::runningProgramPath());
        if (!player.empty()) {
            argv[0] = player.data();
            execv(player.c_str(), argv);
            // Not started: the command line lists the movie instead.
        }
    }
    vexa::allocatorInit();
    int status = vexa::runVexa(arguments, stdout, stderr);
    std::fflush(stdout);
    vexa::allocatorShutdown();
    return status;
}
