// File holders close what they hold exactly once, when they go or when asked.
#include "base/file_handles.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <utility>

namespace vexa {
namespace {

// fcntl with F_GETFD fails with EBADF only for a descriptor that is not open, so any other result
// counts as open.
bool descriptorOpen(int descriptor) { return fcntl(descriptor, F_GETFD) != -1 || errno != EBADF; }

TEST(FileHandles, ADescriptorClosesWhenItsHolderGoes) {
    int descriptor = -1;
    {
        // After the move the source holder is empty while the descriptor stays open. Only the
        // moved holder closes it, at the end of the scope.
        FileDescriptor file(open("/dev/null", O_RDONLY | O_CLOEXEC));
        ASSERT_TRUE(file);
        descriptor = file.get();
        FileDescriptor moved(std::move(file));
        EXPECT_FALSE(file);
        EXPECT_EQ(moved.get(), descriptor);
        EXPECT_TRUE(descriptorOpen(descriptor));
    }
    EXPECT_FALSE(descriptorOpen(descriptor));
    // A failed open gives -1, which the holder treats as empty, and closing an empty holder still
    // reports success.
    FileDescriptor none(open("/nonexistent/vexa", O_RDONLY | O_CLOEXEC));
    EXPECT_FALSE(none);
    EXPECT_TRUE(none.close());
}

TEST(FileHandles, AStreamClosesOnceWhenAsked) {
    // The e in the mode asks for close-on-exec, like O_CLOEXEC above.
    StdioFile file(std::fopen("/dev/null", "re"));
    ASSERT_TRUE(file);
    int descriptor = fileno(file.get());
    EXPECT_TRUE(file.close());
    EXPECT_FALSE(file);
    EXPECT_FALSE(descriptorOpen(descriptor));
    EXPECT_TRUE(file.close());  // nothing left to close
}

}  // namespace
}  // namespace vexa
