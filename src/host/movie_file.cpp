/*
 * Reads a local file piece by piece into a MovieStream and reports whether it opened, any errno,
 * and how many bytes arrived.
 */
#include "host/movie_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "base/file_handles.h"
#include "movie/movie_stream.h"

namespace vexa {

MovieFileLoad loadMovieFile(const std::string& path, MovieStream& stream, size_t pieceSize) {
    MovieFileLoad load;
    FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) {
        load.error = errno;
        return load;
    }
    load.opened = true;
    // A pieceSize of 0 becomes 1, so read always gets a buffer.
    std::vector<uint8_t> piece(pieceSize > 0 ? pieceSize : 1);
    for (;;) {
        ssize_t got = read(file.get(), piece.data(), piece.size());
        if (got < 0 && errno == EINTR) continue;
        // A read error stops the loop but keeps the bytes already pushed; processArrived still
        // runs on them.
        if (got < 0) load.error = errno;
        if (got <= 0) break;
        load.bytesRead += got;
        stream.pushBytes(piece.data(), static_cast<size_t>(got));
    }
    file.close();
    stream.processArrived();
    return load;
}

}  // namespace vexa
