/*
 * Finds the running program's file through the Linux link /proc/self/exe, growing the buffer until
 * the whole target fits.
 */
#include "platform/program_path.h"

#include <unistd.h>

#include <vector>

namespace vexa {

std::string runningProgramPath() {
    std::vector<char> buffer(4096);
    for (;;) {
        ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return {};
        // readlink neither terminates nor reports truncation, so a result filling the buffer may
        // be cut; it is read again with double the room, up to 1 MiB.
        if (static_cast<size_t>(length) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(length));
        if (buffer.size() >= (size_t{1} << 20)) return {};
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace vexa
