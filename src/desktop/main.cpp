// Process entry of vexa-player, the desktop player: the arguments are one movie path
// or URL (none: the movie appended to this program, else an empty window). Without a
// display the movie is listed on the command line instead.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/memory_pools.h"
#include "desktop/desktop_player.h"
#include "host/movie_listing.h"
#include "platform/gtk/gtk_platform.h"
#include "platform/program_path.h"

int main(int argc, char** argv) {
    vexa::allocatorInit();
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::string program = vexa::runningProgramPath();
    int status = -1;
    if (std::unique_ptr<vexa::DesktopPlatform> platform{vexa::openGtkPlatform()}) {
        status = vexa::runDesktopPlayer(arguments, *platform, program);
    }
    if (status < 0) status = vexa::listMovieWithoutWindow(arguments, program, stdout, stderr);
    std::fflush(stdout);
    vexa::allocatorShutdown();
    return status;
}
