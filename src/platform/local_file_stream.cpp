/*
 * Opens a regular local file with blocking reads and reads it in chunks, retrying reads that a
 * signal interrupts.
 */
#include "platform/local_file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vexa {

bool LocalFileStream::open(const std::string& path) {
    // Not blocking on the open itself: a pipe would wait for a writer.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file) return false;
    struct stat info {};
    // Folders, devices and pipes are rejected here, and file_ and size_ keep their earlier values.
    if (fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    const int flags = fcntl(file.get(), F_GETFL);
    // Clears O_NONBLOCK only after the file is known to be regular, so later reads block as usual.
    if (flags < 0 || fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return false;
    file_ = std::move(file);
    size_ = info.st_size;
    return true;
}

int64_t LocalFileStream::read(uint8_t* out, size_t max) {
    if (!file_) return -1;
    for (;;) {
        const ssize_t got = ::read(file_.get(), out, max);
        // A read interrupted by a signal is retried, never reported as an error.
        if (got < 0 && errno == EINTR) continue;
        return got;
    }
}

}  // namespace vexa
