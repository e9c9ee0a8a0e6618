/*
 * Tests createProjector, which writes a copy of a program followed by a movie's uncompressed bytes
 * and an 8-byte trailer. Two readers find that movie again: readProjectorTrailer and
 * loadAppendedMovie. The helpers build the expected file by hand: fakeProgram gives patterned
 * bytes, sampleMovie a movie of chosen size, and trailer four magic bytes plus the movie length.
 * The cases cover replacing a movie already appended, refusing to overwrite the source or the
 * running program, removing partial output after failure, and loading from files whose trailer is
 * missing or wrong.
 */
#include "host/projector_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "movie/movie_stream.h"
#include "support/movie_builder.h"
#include "support/temp_dir.h"

namespace vexa {
namespace {

using test::MovieBuilder;
using test::readFile;
using test::TempDir;
using test::writeFile;

std::vector<uint8_t> fakeProgram(size_t size) {
    std::vector<uint8_t> bytes(size);
    // Neighbouring bytes always differ by 7 modulo 256, so a copy shifted by one byte cannot
    // compare equal.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    return bytes;
}

std::vector<uint8_t> sampleMovie(int frames, int tagSize) {
    MovieBuilder movie(6);
    movie.frameSize(200, 100);
    // Each frame adds a code-2 tag of tagSize bytes filled with the frame index, then a showFrame.
    for (int i = 0; i < frames; ++i) movie.tag(2, std::vector<uint8_t>(static_cast<size_t>(tagSize), static_cast<uint8_t>(i))).showFrame();
    return movie.build();
}

std::vector<uint8_t> trailer(uint32_t length) {
    std::vector<uint8_t> bytes = {0x56, 0x34, 0x12, 0xFA};
    // The length follows the magic bytes, low byte first, so 1000 becomes E8 03 00 00.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(length >> (8 * i)));
    return bytes;
}

std::vector<uint8_t> concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void load(MovieStream& stream, const std::vector<uint8_t>& bytes) {
    stream.pushBytes(bytes.data(), bytes.size());
}

TEST(Projector, CompressedMovieIsAppendedUncompressedAndLoadsBack) {
    TempDir dir;
    std::vector<uint8_t> program = fakeProgram(3000);
    std::vector<uint8_t> image = sampleMovie(3, 900);
    ASSERT_TRUE(writeFile(dir.file("program"), program));
    MovieStream movie;
    // The stream holds the compressed form, yet the file must carry the uncompressed image, and
    // the trailer length counts those uncompressed bytes.
    load(movie, test::compressMovie(image));

    ASSERT_TRUE(createProjector(movie, dir.file("out"), dir.file("program")));
    EXPECT_EQ(readFile(dir.file("out")), concat(concat(program, image), trailer(static_cast<uint32_t>(image.size()))));
    std::optional<ProjectorTrailer> found = readProjectorTrailer(dir.file("out"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->magic, kProjectorMagic);
    EXPECT_EQ(found->movieLength, image.size());

    MovieStream appended;
    // Loading back records the file as both url and sourceUrl, marks the stream uncompressed and
    // fully loaded, and buffers exactly the image.
    EXPECT_TRUE(loadAppendedMovie(appended, dir.file("out")));
    EXPECT_EQ(appended.url, dir.file("out"));
    EXPECT_EQ(appended.sourceUrl, dir.file("out"));
    EXPECT_FALSE(appended.compressed);
    EXPECT_EQ(appended.lastLoadedFrame, kAllFramesLoaded);
    EXPECT_EQ(std::vector<uint8_t>(appended.buffer(), appended.buffer() + appended.received), image);
}

TEST(Projector, AnAppendedMovieIsReplacedNotStacked) {
    TempDir dir;
    std::vector<uint8_t> program = fakeProgram(2000);
    std::vector<uint8_t> first = sampleMovie(5, 2000), second = sampleMovie(1, 10);
    ASSERT_TRUE(writeFile(dir.file("program"), program));
    ASSERT_TRUE(writeFile(dir.file("second"), fakeProgram(50000)));  // an older, longer file
    MovieStream movieA, movieB;
    load(movieA, first);
    load(movieB, second);

    ASSERT_TRUE(createProjector(movieA, dir.file("first"), dir.file("program")));
    // The source "first" already ends in a movie and trailer. The output holds only the bare
    // program plus the new movie, so the old movie is cut off by its trailer length. The longer
    // file already at "second" must end up shorter, with no stale bytes left past the new trailer.
    ASSERT_TRUE(createProjector(movieB, dir.file("second"), dir.file("first")));
    EXPECT_EQ(readFile(dir.file("second")), concat(concat(program, second), trailer(static_cast<uint32_t>(second.size()))));
}

TEST(Projector, RefusesToOverwriteTheProgramOrTheRunningProgram) {
    TempDir dir;
    std::vector<uint8_t> program = fakeProgram(1000);
    ASSERT_TRUE(writeFile(dir.file("program"), program));
    std::filesystem::create_symlink(dir.file("program"), dir.file("link"));
    MovieStream movie;
    load(movie, sampleMovie(1, 5));

    // A destination that is the source, directly or through a symlink, is refused, and the source
    // stays byte-for-byte unchanged.
    EXPECT_FALSE(createProjector(movie, dir.file("program"), dir.file("program")));
    EXPECT_FALSE(createProjector(movie, dir.file("link"), dir.file("program")));
    EXPECT_EQ(readFile(dir.file("program")), program);

    std::string running = runningProgramPath();
    ASSERT_FALSE(running.empty());
    auto before = std::filesystem::file_size(running);
    // The running test binary is also refused; its unchanged size shows nothing was written to it.
    EXPECT_FALSE(createProjector(movie, running, dir.file("program")));
    EXPECT_EQ(std::filesystem::file_size(running), before);
}

TEST(Projector, FailuresDeleteAHalfWrittenDestinationOnly) {
    TempDir dir;
    MovieStream movie;
    load(movie, sampleMovie(1, 5));

    // A trailer claiming more bytes than the file holds: nowhere to write.
    ASSERT_TRUE(writeFile(dir.file("bogus"), concat(fakeProgram(100), trailer(5000))));
    // A trailer claiming 5000 bytes in a 108-byte file leaves no program length to copy, and no
    // output file may remain.
    EXPECT_FALSE(createProjector(movie, dir.file("out"), dir.file("bogus")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("out")));

    // A program shorter than a trailer.
    ASSERT_TRUE(writeFile(dir.file("tiny"), {1, 2, 3}));
    // Three bytes cannot hold an 8-byte trailer.
    EXPECT_FALSE(createProjector(movie, dir.file("out"), dir.file("tiny")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("out")));

    // The copy cannot start: an existing destination is left alone.
    ASSERT_TRUE(writeFile(dir.file("kept"), {9, 9}));
    // With the source missing, the existing destination must keep its contents.
    EXPECT_FALSE(createProjector(movie, dir.file("kept"), dir.file("missing")));
    EXPECT_EQ(readFile(dir.file("kept")), (std::vector<uint8_t>{9, 9}));
    ASSERT_TRUE(writeFile(dir.file("program"), fakeProgram(100)));
    EXPECT_FALSE(createProjector(movie, dir.file("no-such-dir/out"), dir.file("program")));

    // Nothing to write for a movie that failed.
    MovieStream failed;
    load(failed, test::movieHeader("XYZ", 6, 100));
    // A stream with a wrong signature has no movie to write.
    EXPECT_FALSE(createProjector(failed, dir.file("out"), dir.file("program")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("out")));
}

TEST(Projector, LoadingFindsNoMovieWithoutATrailer) {
    TempDir dir;
    MovieStream stream;
    ASSERT_TRUE(writeFile(dir.file("plain"), fakeProgram(500)));
    ASSERT_TRUE(writeFile(dir.file("tiny"), {0x56, 0x34, 0x12}));
    EXPECT_FALSE(loadAppendedMovie(stream, dir.file("plain")));
    EXPECT_FALSE(loadAppendedMovie(stream, dir.file("tiny")));
    EXPECT_FALSE(loadAppendedMovie(stream, dir.file("missing")));
    EXPECT_FALSE(loadAppendedMovie(stream, ""));
    EXPECT_FALSE(readProjectorTrailer(dir.file("plain")));
    // None of these failures touches the stream, which keeps totalLength -1 and an empty url.
    EXPECT_EQ(stream.totalLength, -1);
    EXPECT_TRUE(stream.url.empty());
}

TEST(Projector, TrailerReachingBeforeTheFileStartGivesTheStreamNoData) {
    TempDir dir;
    ASSERT_TRUE(writeFile(dir.file("bogus"), concat(fakeProgram(100), trailer(5000))));
    MovieStream stream;
    load(stream, sampleMovie(1, 5));  // whatever played before is replaced
    // A trailer that reaches before the file start still counts as found. The earlier movie is
    // dropped and the stream is left with no buffer.
    EXPECT_TRUE(loadAppendedMovie(stream, dir.file("bogus")));
    EXPECT_EQ(stream.received, 0);
    EXPECT_EQ(stream.totalLength, -1);
    EXPECT_EQ(stream.buffer(), nullptr);
}

TEST(Projector, AppendedMovieShorterThanItsTrailerSaysLoadsWhatIsThere) {
    TempDir dir;
    std::vector<uint8_t> image = sampleMovie(4, 600);
    // The trailer names the movie's length, but the header claims 1000 bytes more.
    std::vector<uint8_t> claimed = image;
    uint32_t total = static_cast<uint32_t>(image.size() + 1000);
    for (int i = 0; i < 4; ++i) claimed[4 + i] = static_cast<uint8_t>(total >> (8 * i));
    ASSERT_TRUE(writeFile(dir.file("p"), concat(concat(fakeProgram(64), claimed), trailer(static_cast<uint32_t>(image.size())))));
    MovieStream stream;
    // Only the trailer's length is read, so received equals the image size. lastLoadedFrame 3
    // covers the four frames, numbered 0 through 3, rather than kAllFramesLoaded, because the
    // header's larger total was never reached.
    EXPECT_TRUE(loadAppendedMovie(stream, dir.file("p")));
    EXPECT_EQ(stream.received, static_cast<int32_t>(image.size()));
    EXPECT_EQ(stream.lastLoadedFrame, 3);
}

}  // namespace
}  // namespace vexa
