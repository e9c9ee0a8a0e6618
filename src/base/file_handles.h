// Holders of open files and other system handles, closed when the holder goes: a file
// descriptor, a stdio stream, or any handle described by a small traits record (its type,
// its "none" value and how it is closed).
//
//   FileDescriptor file(open(path, O_RDONLY | O_CLOEXEC));
//   if (!file) return errno;
//   read(file.get(), ...);
#pragma once

#include <unistd.h>

#include <cstdio>
#include <utility>

namespace vexa {

template <class Traits>
class UniqueHandle {
public:
    using Handle = typename Traits::Handle;

    UniqueHandle() noexcept = default;
    // Takes over an open handle (or none).
    explicit UniqueHandle(Handle handle) noexcept : handle_(handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, Traits::none())) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) {
            close();
            handle_ = std::exchange(other.handle_, Traits::none());
        }
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { close(); }

    Handle get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != Traits::none(); }
    // Closes now; false when closing reported an error (for a written file, that its last
    // data may not have arrived).
    bool close() noexcept {
        if (handle_ == Traits::none()) return true;
        return Traits::close(std::exchange(handle_, Traits::none())) == 0;
    }

private:
    Handle handle_ = Traits::none();
};

struct DescriptorTraits {
    using Handle = int;
    static constexpr int none() { return -1; }
    static int close(int descriptor) { return ::close(descriptor); }
};

struct StdioTraits {
    using Handle = std::FILE*;
    static constexpr std::FILE* none() { return nullptr; }
    static int close(std::FILE* file) { return std::fclose(file); }
};

using FileDescriptor = UniqueHandle<DescriptorTraits>;
using StdioFile = UniqueHandle<StdioTraits>;

}  // namespace vexa
