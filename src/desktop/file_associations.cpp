/*
 * Registers the running program as the desktop opener of the movie types under the user's data
 * home. It writes a desktop entry naming the program, an icon, a MIME package for each extension
 * and a default-application line for each type in mimeapps.list. registerFileAssociations writes
 * the icon, the packages and the default lines only when they are missing, and the desktop entry
 * only when it differs, so repeated starts leave existing files and user choices alone. Text files
 * and the icon are written through a ".new" temporary and a rename, with parent directories
 * created as needed. New packages trigger a MIME database refresh through an external tool whose
 * output is discarded.
 */
#include "desktop/file_associations.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "base/file_handles.h"
#include "platform/png_writer.h"
#include "resources/program_icon.h"
#include "resources/strings.h"

// Passed to posix_spawnp so that the child gets this process's environment.
extern char** environ;

namespace vexa {

// The base name shared by the desktop entry, the icon and the MIME package files, and the icon
// name they refer to.
const char kDesktopEntryId[] = "KorrinVexa.KorrinVexa";

namespace {

struct MovieType {
    const char* extension;
    const char* mimeType;
};
// Each extension gets its own package file and a default-application line; the desktop entry lists
// all of their MIME types.
const MovieType kMovieTypes[] = {
    {"vxb", "application/x-vxb"},
    {"twl", "application/x-twl"},
};
constexpr int32_t kIconSize = 48;
const char kDefaultsSection[] = "[Default Applications]";

// Creates each prefix in turn: for "/a/b" it tries "/a" and then "/a/b", skipping the empty prefix
// before the leading slash and accepting directories that already exist. Success is judged by the
// final stat, so an empty path, or a path that ends at something other than a directory, fails.
bool makeDirectories(const std::string& path) {
    std::string partial;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        partial = path.substr(0, slash);
        if (!partial.empty() && mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
        start = slash + 1;
    }
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The part before the last slash, or empty when there is none; makeDirectories rejects an empty
// path.
std::string parentOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Reads the whole file byte for byte; it returns false only when the file cannot be opened.
bool readText(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream content;
    content << in.rdbuf();
    text = content.str();
    return true;
}

// Whether the file exists and holds at least one byte.
bool existsNonEmpty(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && info.st_size > 0;
}

// Writes through a temporary file and a rename, so a reader never sees half a file.
bool writeText(const std::string& path, const std::string& text) {
    if (!makeDirectories(parentOf(path))) return false;
    std::string temporary = path + ".new";
    FileDescriptor file(open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!file) return false;
    size_t done = 0;
    while (done < text.size()) {
        ssize_t wrote = write(file.get(), text.data() + done, text.size() - done);
        // Interrupted writes are retried; a zero-byte write or any other error stops the loop, and
        // the length check below then fails.
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) break;
        done += static_cast<size_t>(wrote);
    }
    bool ok = file.close() && done == text.size();
    // On any failure the temporary file is removed, and the existing file stays as it was.
    if (ok && rename(temporary.c_str(), path.c_str()) == 0) return true;
    unlink(temporary.c_str());
    return false;
}

// Exec argument quoting: inside double quotes, ", `, $ and \ take a backslash; "%" is
// doubled. The entry's string escaping then doubles every backslash.
std::string quoteExecArgument(const std::string& path) {
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    // Example: a$b%c becomes "a\$b%%c" with its quotes, and this pass doubles the backslash,
    // giving "a\\$b%%c".
    std::string escaped;
    for (char c : quoted) {
        if (c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// The Exec value is used as given; each MIME type is followed by a semicolon, and NoDisplay keeps
// the entry out of application menus.
std::string desktopEntry(const std::string& exec) {
    std::string text = "[Desktop Entry]\nType=Application\nName=";
    text += kProductTitle;
    text += "\nExec=" + exec + "\nIcon=";
    text += kDesktopEntryId;
    text += "\nMimeType=";
    for (const MovieType& type : kMovieTypes) text += std::string(type.mimeType) + ";";
    text += "\nTerminal=false\nNoDisplay=true\n";
    return text;
}

std::string mimePackage(const MovieType& type) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"";
    text += type.mimeType;
    text += "\">\n    <comment>Quorvane Vexa movie</comment>\n    <icon name=\"";
    text += kDesktopEntryId;
    text += "\"/>\n    <glob pattern=\"*.";
    text += type.extension;
    text += "\"/>\n  </mime-type>\n</mime-info>\n";
    return text;
}

// The row callback for the PNG writer: context is the icon's pixel vector at 4 bytes per pixel, so
// row y starts at byte y*192, and the icon must hold 48*48*4 bytes.
bool iconRow(const void* context, int32_t y, uint8_t* out) {
    const uint8_t* icon = static_cast<const std::vector<uint8_t>*>(context)->data();
    std::memcpy(out, icon + static_cast<size_t>(y) * kIconSize * 4, kIconSize * 4);
    return true;
}

// Uses the same temporary-and-rename pattern as writeText, here through the PNG writer.
bool writeIcon(const std::string& path) {
    if (!makeDirectories(parentOf(path))) return false;
    std::vector<uint8_t> icon = drawProgramIcon(kIconSize);
    std::string temporary = path + ".new";
    if (writePng(PngImage{kIconSize, kIconSize, iconRow, &icon}, temporary) &&
        rename(temporary.c_str(), path.c_str()) == 0) {
        return true;
    }
    unlink(temporary.c_str());
    return false;
}

// Adds "mimeType=entry;" to the defaults section unless a non-empty value is there.
// Returns whether the file changed.
bool addDefaultApplication(std::string& list, const std::string& mimeType, const std::string& entry) {
    // Splits on newlines; a final newline adds no empty line, so "a\nb\n" gives two lines.
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find('\n', start);
        if (end == std::string::npos) end = list.size();
        lines.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    const std::string line = mimeType + "=" + entry + ";";
    bool inSection = false;
    size_t sectionEnd = std::string::npos;  // index after the section's last line
    size_t found = std::string::npos;
    // Stops at the first line for mimeType inside a defaults section. sectionEnd is the index
    // after the section's last non-empty line, counting the header, so an insert lands before any
    // trailing blank lines.
    for (size_t i = 0; i < lines.size() && found == std::string::npos; ++i) {
        const std::string& current = lines[i];
        if (!current.empty() && current[0] == '[') {
            inSection = current == kDefaultsSection;
            if (inSection) sectionEnd = i + 1;
            continue;
        }
        if (!inSection) continue;
        size_t equals = current.find('=');
        if (equals != std::string::npos) {
            std::string key = current.substr(0, equals);
            while (!key.empty() && key.back() == ' ') key.pop_back();
            if (key == mimeType) found = i;
        }
        if (!current.empty()) sectionEnd = i + 1;
    }
    if (found != std::string::npos) {
        std::string value = lines[found].substr(lines[found].find('=') + 1);
        // A value holding anything besides spaces and semicolons is a choice already made and is
        // kept; an empty value such as "type=;" is replaced.
        if (value.find_first_not_of(" ;") != std::string::npos) return false;
        lines[found] = line;
    } else if (sectionEnd == std::string::npos) {
        // A new section is set off from earlier text by one blank line.
        if (!lines.empty() && !lines.back().empty()) lines.push_back("");
        lines.push_back(kDefaultsSection);
        lines.push_back(line);
    } else {
        // Example: for the lines "[Default Applications]", "a=x;", "" and "[Other]", sectionEnd is
        // 2, so the new line goes between "a=x;" and the blank line.
        lines.insert(lines.begin() + static_cast<long>(sectionEnd), line);
    }
    list.clear();
    // Every line gets a newline, so a list that lacked a final newline gains one.
    for (const std::string& current : lines) list += current + "\n";
    return true;
}

// The child's standard output and error go to /dev/null. The program is looked up on PATH, and
// both its exit status and any spawn failure are ignored.
void runAndWait(const char* program, const std::string& argument) {
    pid_t child = 0;
    char* const argv[] = {const_cast<char*>(program), const_cast<char*>(argument.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&child, program, &actions, nullptr, argv, environ) == 0) {
        int status = 0;
        // Waits through signal interruptions, so the call returns only after the child has ended.
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}

}  // namespace

// Uses XDG_DATA_HOME when it is absolute, otherwise HOME/.local/share when HOME is absolute;
// relative values are ignored, and an empty result disables registration.
std::string desktopDataHome() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && dataHome[0] == '/') return dataHome;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share";
    return std::string();
}

// Control bytes, newline among them, would break the line-based entry, so such paths get no Exec
// value; " %f" passes the opened file as a single argument.
std::optional<std::string> desktopExecValue(const std::string& programPath) {
    if (programPath.empty()) return std::nullopt;
    for (unsigned char c : programPath) {
        if (c < 32 || c == 127) return std::nullopt;
    }
    return quoteExecArgument(programPath) + " %f";
}

FileAssociationResult registerFileAssociations(const std::string& programPath, const std::string& dataHome,
                                               bool refreshDatabases) {
    FileAssociationResult result;
    // Nothing is written without an absolute data home, and the result keeps its default counts.
    if (dataHome.empty() || dataHome[0] != '/') return result;
    const std::string applications = dataHome + "/applications";
    const std::string entryFile = std::string(kDesktopEntryId) + ".desktop";

    // The open command: always the running program.
    if (std::optional<std::string> exec = desktopExecValue(programPath)) {
        std::string wanted = desktopEntry(*exec), present;
        std::string path = applications + "/" + entryFile;
        // Rewrites only when the file is missing, unreadable or different, so an unchanged program
        // path touches nothing.
        if (!readText(path, present) || present != wanted) result.desktopEntryWritten = writeText(path, wanted);
    }

    // The icon, unless one is there.
    std::string iconPath = dataHome + "/icons/hicolor/48x48/apps/" + kDesktopEntryId + ".png";
    if (!existsNonEmpty(iconPath)) result.iconWritten = writeIcon(iconPath);

    // Each extension: its type, and this program as the type's default application,
    // unless either is already there.
    std::string listPath = applications + "/mimeapps.list", list;
    // A missing list reads as empty and gets a new defaults section.
    readText(listPath, list);
    bool listChanged = false;
    for (const MovieType& type : kMovieTypes) {
        std::string package = dataHome + "/mime/packages/" + std::string(kDesktopEntryId) + "-" + type.extension + ".xml";
        // An existing package is left alone and is not counted.
        if (!existsNonEmpty(package) && writeText(package, mimePackage(type))) result.packagesWritten++;
        if (addDefaultApplication(list, type.mimeType, entryFile)) {
            listChanged = true;
            result.defaultsWritten++;
        }
    }
    // The defaults count only what reached disk: a failed list write resets it to zero.
    if (listChanged && !writeText(listPath, list)) result.defaultsWritten = 0;
    // The refresh runs only when a new package was written and the caller asked for it.
    if (result.packagesWritten > 0 && refreshDatabases) runAndWait("update-mime-database", dataHome + "/mime");
    return result;
}

}  // namespace vexa
