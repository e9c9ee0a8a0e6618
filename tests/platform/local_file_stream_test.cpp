// Local files read in blocks; only regular files open, so a pipe or a device never
// blocks or floods the player.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "platform/local_file_stream.h"
#include "support/temp_dir.h"

namespace vexa {
namespace {

TEST(LocalFileStream, ReadsARegularFileInBlocksToItsEnd) {
    test::TempDir dir;
    // One block plus 10 bytes forces a full read, then a short read of 10, before read reports the
    // end with 0 or less.
    std::vector<uint8_t> bytes(kLocalReadBlock + 10);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    ASSERT_TRUE(test::writeFile(dir.file("f"), bytes));
    LocalFileStream stream;
    ASSERT_TRUE(stream.open(dir.file("f")));
    EXPECT_EQ(stream.size(), static_cast<int64_t>(bytes.size()));
    std::vector<uint8_t> block(kLocalReadBlock), read;
    // Only the first got bytes of each read are kept, since the last read fills just 10 bytes of
    // the block.
    for (int64_t got; (got = stream.read(block.data(), block.size())) > 0;) read.insert(read.end(), block.begin(), block.begin() + got);
    EXPECT_EQ(read, bytes);
    stream.close();
    EXPECT_EQ(stream.read(block.data(), block.size()), -1);
}

TEST(LocalFileStream, RefusesWhatIsNoRegularFile) {
    test::TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    // A missing path, a folder, a named pipe and a character device are each refused, and a stream
    // left unopened reports size -1.
    for (const std::string& path : {dir.file("missing"), dir.path(), dir.file("pipe"), std::string("/dev/zero")}) {
        LocalFileStream stream;
        EXPECT_FALSE(stream.open(path)) << path;
        EXPECT_EQ(stream.size(), -1);
    }
}

}  // namespace
}  // namespace vexa
