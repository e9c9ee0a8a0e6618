// Associates the movie file types with the program for the desktop: a desktop entry, an
// icon, a MIME package per extension and the default-application entries, all under the
// user's data folder. The program's own entry is always brought up to date; the icon,
// the packages and the defaults are written only where none (or an empty one) exists.
#pragma once

#include <optional>
#include <string>

namespace vexa {

// The desktop-entry id and icon name.
extern const char kDesktopEntryId[];

// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share; empty when neither.
std::string desktopDataHome();

// The Exec value that opens a file with the program: the path in double quotes, then
// " %f". No value for a path with control characters (it cannot be written safely).
std::optional<std::string> desktopExecValue(const std::string& programPath);

struct FileAssociationResult {
    bool desktopEntryWritten = false;
    bool iconWritten = false;
    int packagesWritten = 0;
    int defaultsWritten = 0;
};

// Writes the associations for .vxb and .twl under dataHome. refreshDatabases runs the
// desktop's MIME database update when a package was written. Failures are silent.
FileAssociationResult registerFileAssociations(const std::string& programPath, const std::string& dataHome,
                                               bool refreshDatabases = true);

}  // namespace vexa
