#include "desktop/desktop_player.h"

#include "host/command_line.h"
#include "host/shutdown_request.h"
#include "desktop/projector_host.h"
#include "desktop/file_associations.h"

namespace vexa {

int runDesktopPlayer(const std::vector<std::string>& arguments, DesktopPlatform& platform,
                     const std::string& programPath) {
    // The process-wide allocator is up already (the process entry made it first).
    // Socket services need no start-up here.
    int status = 0;
    {
        ProjectorHost host(platform, programPath);
        if (!host.createWindowAndFindMovie(joinArguments(arguments))) return 0;
        if (!host.hasAppendedMovie()) registerFileAssociations(programPath, desktopDataHome());
        status = platform.runLoop();
        sendShutdownRequest(host);
    }
    return status;
}

}  // namespace vexa
