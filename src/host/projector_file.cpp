/*
 * Handles projector files through raw file descriptors. readProjectorTrailer and loadAppendedMovie
 * check the file's last bytes through trailerOf, and loadAppendedMovie then streams the movie that
 * precedes the trailer into a MovieStream. createProjector runs copyProgram and then appendMovie
 * on the same destination, in that order, because the append works on the finished copy. Every
 * read and write goes through readAt and writeAt, which use absolute offsets and retry on EINTR.
 */
#include "host/projector_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "base/file_handles.h"
#include "movie/movie_stream.h"

namespace vexa {

namespace {

// Byte 0 is the lowest, so the bytes 01 00 00 00 give 1.
uint32_t littleU32(const uint8_t* bytes) {
    return uint32_t{bytes[0]} | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) | (uint32_t{bytes[3]} << 24);
}

void putLittleU32(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Reads up to count bytes at offset; the number read (fewer at the end of the file).
int64_t readAt(int fd, uint8_t* out, size_t count, int64_t offset) {
    size_t done = 0;
    while (done < count) {
        // pread keeps no file position, so each call names its own offset: the start plus what is
        // already read.
        ssize_t got = pread(fd, out + done, count - done, static_cast<off_t>(offset + static_cast<int64_t>(done)));
        if (got < 0 && errno == EINTR) continue;
        // Zero means end of file; any other error also ends the read, returning the count so far.
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    return static_cast<int64_t>(done);
}

bool writeAt(int fd, const uint8_t* bytes, size_t count, int64_t offset) {
    size_t done = 0;
    while (done < count) {
        ssize_t put = pwrite(fd, bytes + done, count - done, static_cast<off_t>(offset + static_cast<int64_t>(done)));
        if (put < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as a failure, so this loop cannot spin without progress.
        if (put <= 0) return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

std::optional<ProjectorTrailer> trailerOf(int fd, int64_t fileSize) {
    if (fileSize < kProjectorTrailerSize) return std::nullopt;
    uint8_t bytes[kProjectorTrailerSize];
    if (readAt(fd, bytes, sizeof bytes, fileSize - kProjectorTrailerSize) != kProjectorTrailerSize) return std::nullopt;
    ProjectorTrailer trailer{littleU32(bytes), littleU32(bytes + 4)};
    // Any other last bytes mean a plain program with nothing appended.
    if (trailer.magic != kProjectorMagic) return std::nullopt;
    return trailer;
}

// Device and inode are compared, not path strings, so two different paths to one file still match.
bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Copies source over destination (created or truncated). Returns 1 done, 0 when the
// destination was never opened (left as it was), -1 when it was opened and the copy
// failed part-way.
int copyProgram(const std::string& source, const std::string& destination) {
    FileDescriptor in(open(source.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info;
    if (!in || fstat(in.get(), &info) != 0) return 0;
    // The copy takes the source's permission bits, masked to 0777 and further limited by the umask
    // when the file is created.
    FileDescriptor out(open(destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, info.st_mode & 0777));
    if (!out) return 0;
    std::vector<uint8_t> piece(64 * 1024);
    int64_t offset = 0;
    for (;;) {
        int64_t got = readAt(in.get(), piece.data(), piece.size(), offset);
        if (got <= 0) break;
        if (!writeAt(out.get(), piece.data(), static_cast<size_t>(got), offset)) return -1;
        offset += got;
    }
    // The size check catches a short copy, such as a read error that stopped the loop early. close
    // is checked as well, because it can report a write error that was delayed.
    return offset == info.st_size && out.close() ? 1 : -1;
}

// Appends the movie and the trailer to the copy at destination, replacing an appended
// movie that the copy already carries.
bool appendMovie(const MovieStream& movie, const std::string& destination) {
    FileDescriptor file(open(destination.c_str(), O_RDWR | O_CLOEXEC));
    struct stat info;
    if (!file || fstat(file.get(), &info) != 0 || info.st_size < kProjectorTrailerSize) return false;
    int64_t size = info.st_size;
    int64_t position = size;
    // When the copied program already carries a movie, writing starts where that movie began. For
    // example, a size of 5000 with an old movie of 1000 gives 3992, so the old movie and its
    // trailer are overwritten.
    if (std::optional<ProjectorTrailer> old = trailerOf(file.get(), size))
        position = size - kProjectorTrailerSize - int64_t{old->movieLength};
    // A trailer length that reaches before the file's start is refused, so nothing is written
    // before offset zero.
    if (position < 0) return false;
    uint32_t length = static_cast<uint32_t>(movie.totalLength);
    if (!writeAt(file.get(), movie.buffer(), length, position)) return false;
    uint8_t trailer[kProjectorTrailerSize];
    putLittleU32(trailer, kProjectorMagic);
    putLittleU32(trailer + 4, length);
    int64_t end = position + int64_t{length};
    if (!writeAt(file.get(), trailer, sizeof trailer, end)) return false;
    // Truncating at the new trailer's end drops the tail of a longer old movie. For example,
    // replacing 1000 bytes with 600 would otherwise leave stale bytes after the trailer.
    return ftruncate(file.get(), static_cast<off_t>(end + kProjectorTrailerSize)) == 0 && file.close();
}

}  // namespace

std::optional<ProjectorTrailer> readProjectorTrailer(const std::string& path) {
    FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info;
    if (!file || fstat(file.get(), &info) != 0) return std::nullopt;
    return trailerOf(file.get(), info.st_size);
}

bool loadAppendedMovie(MovieStream& stream, const std::string& programPath) {
    if (programPath.empty()) return false;
    FileDescriptor file(open(programPath.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info;
    if (!file || fstat(file.get(), &info) != 0) return false;
    std::optional<ProjectorTrailer> trailer = trailerOf(file.get(), info.st_size);
    // Without a trailer the stream is left untouched.
    if (!trailer) return false;

    stream.reset();
    stream.url = programPath;
    stream.sourceUrl = programPath;
    // Registration with the security-domain table and the loader's completion report
    // come with the URL requests and the levels.
    int64_t start = info.st_size - kProjectorTrailerSize - int64_t{trailer->movieLength};
    if (start >= 0) {
        uint8_t piece[kAppendedMoviePiece];
        int64_t remaining = trailer->movieLength;
        int64_t offset = start;
        while (remaining > 0) {
            size_t want = remaining < int64_t{kAppendedMoviePiece} ? static_cast<size_t>(remaining) : kAppendedMoviePiece;
            int64_t got = readAt(file.get(), piece, want, offset);
            // A short read ends the loop, and the stream keeps only the bytes that arrived.
            if (got <= 0) break;
            stream.pushBytes(piece, static_cast<size_t>(got));
            remaining -= got;
            offset += got;
        }
    }
    // This runs even when start was negative and no bytes were pushed.
    stream.processArrived();
    return true;
}

bool createProjector(const MovieStream& movie, const std::string& destination, const std::string& programPath) {
    // The movie must have parsed, be at least header-sized and have its bytes in memory, and there
    // must be a program to copy.
    if (movie.status != kMovieOk || movie.totalLength < kMovieHeaderSize || !movie.buffer() || programPath.empty())
        return false;
    // Never write over the program being copied or the one running.
    struct stat target;
    // This is checked only when the destination exists, since a new file cannot be either program.
    if (stat(destination.c_str(), &target) == 0) {
        struct stat other;
        if (stat(programPath.c_str(), &other) == 0 && sameFile(target, other)) return false;
        std::string running = runningProgramPath();
        if (!running.empty() && stat(running.c_str(), &other) == 0 && sameFile(target, other)) return false;
    }
    int copied = copyProgram(programPath, destination);
    // The destination was never opened, so nothing was created or truncated and there is nothing
    // to delete.
    if (copied == 0) return false;
    if (copied < 0 || !appendMovie(movie, destination)) {
        // The destination was created or truncated here, so a failed copy or append would leave a
        // partial file, and it is removed.
        unlink(destination.c_str());
        return false;
    }
    return true;
}

}  // namespace vexa

