// A local file read in blocks on the calling thread, as loads of local URLs read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/file_handles.h"

namespace vexa {

// The block size of local reads.
constexpr size_t kLocalReadBlock = 65536;

class LocalFileStream {
public:
    // Opens a regular file for reading; false for anything else (a missing file, a
    // folder, a device or a pipe that could block the player).
    bool open(const std::string& path);
    // The size the file had when it was opened; -1 before.
    int64_t size() const { return size_; }
    // The next block of at most max bytes: the count read, 0 at the end, -1 on an error.
    int64_t read(uint8_t* out, size_t max);
    void close() { file_.close(); }

private:
    FileDescriptor file_;
    int64_t size_ = -1;
};

}  // namespace vexa
