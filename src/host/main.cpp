// Process entry of the vexa program.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/memory_pools.h"
#include "host/desktop_player.h"
#include "host/tool_commands.h"
#include "platform/program_path.h"
#if VEXA_HAVE_GTK
#include "platform/gtk/gtk_platform.h"
#endif

int main(int argc, char** argv) {
    vexa::allocatorInit();
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    int status = -1;
#if VEXA_HAVE_GTK
    // A movie (or none) plays in a window when there is a display; the tools and a
    // machine without a display use the command-line front end.
    if (!vexa::isToolCommand(arguments)) {
        if (std::unique_ptr<vexa::DesktopPlatform> platform = vexa::openGtkPlatform()) {
            status = vexa::runDesktopPlayer(arguments, *platform, vexa::runningProgramPath());
        }
    }
#endif
    if (status < 0) status = vexa::runVexa(arguments, stdout, stderr);
    std::fflush(stdout);
    vexa::allocatorShutdown();
    return status;
}
