// Runs the built vexa program: `vexa info`, `vexa projector`, the projector it writes,
// and the command-line rules.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "support/movie_builder.h"
#include "support/temp_dir.h"

namespace vexa {
namespace {

using test::CommandResult;
using test::MovieBuilder;
using test::readFile;
using test::runCommand;
using test::TempDir;
using test::writeFile;

// VEXA_BINARY is the path of the built vexa program, supplied by the build; every test here runs
// that file, and kPlayer is looked up in its directory.
const std::string kVexa = VEXA_BINARY;
// The desktop player beside vexa: a projector is this program with a movie appended.
const std::string kPlayer = std::filesystem::path(kVexa).parent_path() / "vexa-player";

// Builds a version 6 movie that kDemoListing describes byte for byte: a white background, sprite 7
// with a single frame, and two root frames, 42 bytes in all. Several tests compare output to that
// listing, so any change here must be matched there, offsets included.
std::vector<uint8_t> demoMovie() {
    MovieBuilder movie(6);
    // 12 << 8 is 3072, a rate of 12 with 8 fraction bits; the listing prints it as frame-rate: 12.
    movie.frameSize(550, 400).frameRate(12 << 8);
    movie.backgroundColor(255, 255, 255);
    test::TagList sprite;
    sprite.showFrame();
    movie.sprite(7, sprite);
    movie.showFrame().showFrame();
    return movie.build();
}

// Each tag line gives its offset, tag code, name and body length. The offsets chain: the header
// ends at 21, the background tag takes 2 + 3 bytes to reach 26, and the sprite takes 2 + 8 to
// reach 36. The two frames and the end tag then reach the length 42. Indented lines are the
// sprite's own tags; its body starts at 28 with 4 bytes before them, so they begin at 32.
const char kDemoListing[] =
    "version: 6\n"
    "length: 42\n"
    "frame-size: 550x400\n"
    "frame-rate: 12\n"
    "frames: 2\n"
    "21 9 tagBackgroundColor 3\n"
    "26 39 tagSprite 8\n"
    "  32 1 tagShowFrame 0\n"
    "  34 0 tagEnd 0\n"
    "36 1 tagShowFrame 0\n"
    "38 1 tagShowFrame 0\n"
    "40 0 tagEnd 0\n";

// Splits on newlines and drops the empty piece after a final newline. For example, "a\nb\n" gives
// a and b, an empty line in the middle is kept, and empty text gives no lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// The same image stored plain and compressed lists the same tags, and only the signature line
// tells them apart. The listing therefore describes the uncompressed bytes.
TEST(VexaInfo, ListsCompressedAndUncompressedMovies) {
    TempDir dir;
    std::vector<uint8_t> image = demoMovie();
    ASSERT_TRUE(writeFile(dir.file("plain.vxb"), image));
    ASSERT_TRUE(writeFile(dir.file("packed.vxb"), test::compressMovie(image)));

    CommandResult plain = runCommand({kVexa, "info", dir.file("plain.vxb")});
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.out, std::string("signature: KVX\n") + kDemoListing);
    EXPECT_EQ(plain.err, "");

    CommandResult packed = runCommand({kVexa, "info", dir.file("packed.vxb")});
    EXPECT_EQ(packed.status, 0);
    EXPECT_EQ(packed.out, std::string("signature: ZVX\n") + kDemoListing);
}

TEST(VexaInfo, TruncatedMovieEndsWithTheIncompleteLine) {
    TempDir dir;
    std::vector<uint8_t> packed = test::compressMovie(demoMovie(), 0);
    packed.resize(packed.size() - 7);  // stored blocks: the last 7 bytes are 3 movie bytes and the checksum
    ASSERT_TRUE(writeFile(dir.file("cut.vxb"), packed));
    CommandResult result = runCommand({kVexa, "info", dir.file("cut.vxb")});
    // A cut movie is still listed, with status 0. With 39 of 42 bytes, the last whole tag is the
    // frame at 36. The frame at 38 needs bytes 38 and 39, but only 38 arrived, so it is not listed
    // and the incomplete line follows.
    EXPECT_EQ(result.status, 0);
    std::vector<std::string> out = lines(result.out);
    // Guards the out.size() - 2 index on the next line.
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out[out.size() - 2], "36 1 tagShowFrame 0");
    EXPECT_EQ(out.back(), "incomplete: 39 of 42 bytes");
}

// Each unreadable input ends with status 2, nothing on standard output, and one error line naming
// the file and the reason. The inputs are a missing file, a foreign signature, a declared length
// of 5 below the minimum of 8, a 2-byte stub, and the directory itself.
TEST(VexaInfo, UnreadableMoviesExitWithStatusTwoAndOneLine) {
    TempDir dir;
    ASSERT_TRUE(writeFile(dir.file("wrong.vxb"), test::movieHeader("GIF", 6, 100)));
    ASSERT_TRUE(writeFile(dir.file("short.vxb"), test::movieHeader("KVX", 6, 5)));
    ASSERT_TRUE(writeFile(dir.file("stub.vxb"), {'K', 'V'}));
    struct Case {
        std::string file;
        std::string says;
    } cases[] = {
        {dir.file("missing.vxb"), "No such file or directory"},
        {dir.file("wrong.vxb"), "wrong signature"},
        {dir.file("short.vxb"), "total length 5 is below 8"},
        {dir.file("stub.vxb"), "too short for a movie header"},
        {dir.path(), "Is a directory"},
    };
    for (const Case& c : cases) {
        CommandResult result = runCommand({kVexa, "info", c.file});
        EXPECT_EQ(result.status, 2) << c.file;
        EXPECT_EQ(result.out, "") << c.file;
        ASSERT_EQ(lines(result.err).size(), 1u) << result.err;
        EXPECT_NE(result.err.find(c.file), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    }
}

TEST(VexaCommandLine, HelpVersionAndUsageErrors) {
    CommandResult help = runCommand({kVexa, "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("vexa info MOVIE                  print the header, then one line per tag and font\n"), std::string::npos);
    EXPECT_NE(help.out.find("vexa projector MOVIE -o OUT      write a projector: the player program with MOVIE appended\n"),
              std::string::npos);
    EXPECT_NE(help.out.find("--png-dir DIR"), std::string::npos);

    CommandResult version = runCommand({kVexa, "--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("vexa ", 0), 0u);

    // Usage errors give status 1 where unreadable movies give 2. None of these files exist, so
    // status 1 also shows that the arguments are rejected before any file is opened. info with two
    // names is an error, even though a bare movie argument joins its words.
    for (std::vector<std::string> args : {std::vector<std::string>{kVexa, "info"},
                                          {kVexa, "info", "a.vxb", "b.vxb"},
                                          {kVexa, "projector", "a.vxb"},
                                          {kVexa, "projector", "-o", "out"},
                                          {kVexa, "projector", "a.vxb", "b.vxb", "-o", "out"},
                                          {kVexa}}) {
        CommandResult result = runCommand(args);
        EXPECT_EQ(result.status, 1) << args.size();
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err, "");
    }
}

// With no command word, the arguments are listed as a movie, as info would list it. A path with
// spaces, the same path in double quotes, and the path split into three words all give the same
// listing.
TEST(VexaCommandLine, AMovieArgumentIsLoadedQuotedOrNot) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("my movies"));
    std::string path = dir.file("my movies/demo file.vxb");
    ASSERT_TRUE(writeFile(path, demoMovie()));
    std::string expected = std::string("signature: KVX\n") + kDemoListing;

    CommandResult plain = runCommand({kVexa, path});
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.out, expected);
    CommandResult quoted = runCommand({kVexa, "\"" + path + "\""});
    EXPECT_EQ(quoted.out, expected);
    // Split words are one location: the words joined by spaces.
    CommandResult split = runCommand({kVexa, dir.file("my"), "movies/demo", "file.vxb"});
    EXPECT_EQ(split.out, expected);
}

class VexaProjector : public testing::Test {
protected:
    // Writes the movie to NAME.vxb and has program write the projector to NAME beside it. It uses
    // EXPECT rather than ASSERT, so a failed run still returns the path and later checks report
    // what is missing.
    std::string makeProjector(const std::string& program, const std::vector<uint8_t>& movie, const std::string& name) {
        std::string moviePath = dir.file(name + ".vxb"), out = dir.file(name);
        EXPECT_TRUE(writeFile(moviePath, movie));
        CommandResult result = runCommand({program, "projector", moviePath, "-o", out});
        EXPECT_EQ(result.status, 0) << result.err;
        return out;
    }
    TempDir dir;
};

TEST_F(VexaProjector, WritesAnExecutableThatPlaysItsMovie) {
    std::vector<uint8_t> image = demoMovie();
    std::string projector = makeProjector(kVexa, test::compressMovie(image), "demo");

    struct stat info;
    ASSERT_EQ(stat(projector.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & S_IXUSR, S_IXUSR);
    std::vector<uint8_t> program = readFile(kPlayer), written = readFile(projector);
    // A projector is the player file, then the movie uncompressed (image, not the compressed bytes
    // passed in), then 8 more bytes. The size check and the two equal runs pin that layout down.
    ASSERT_EQ(written.size(), program.size() + image.size() + 8);
    EXPECT_TRUE(std::equal(program.begin(), program.end(), written.begin()));
    EXPECT_TRUE(std::equal(image.begin(), image.end(), written.begin() + static_cast<long>(program.size())));

    // With no arguments, the projector plays its own movie and prints the listing vexa info gives.
    CommandResult played = runCommand({projector});
    EXPECT_EQ(played.status, 0) << played.err;
    EXPECT_EQ(played.out, std::string("signature: KVX\n") + kDemoListing);

    // With an argument the program file is never examined.
    MovieBuilder other(4);
    other.frameSize(10, 10);
    ASSERT_TRUE(writeFile(dir.file("other.vxb"), other.build()));
    CommandResult named = runCommand({projector, dir.file("other.vxb")});
    // Version 4 shows that the named movie was listed, not the embedded one.
    EXPECT_NE(named.out.find("version: 4\n"), std::string::npos) << named.out;
}

TEST_F(VexaProjector, AProjectorMadeFromAProjectorHoldsOneMovie) {
    // A projector standing in for the player beside vexa: its movie is replaced, not stacked.
    std::string first = makeProjector(kVexa, demoMovie(), "first");
    // bin holds a copy of vexa with the first projector as its vexa-player, so that copy builds
    // from a player that already carries a movie.
    std::filesystem::create_directory(dir.file("bin"));
    std::filesystem::copy_file(kVexa, dir.file("bin/vexa"));
    std::filesystem::copy_file(first, dir.file("bin/vexa-player"));
    for (const char* name : {"bin/vexa", "bin/vexa-player"}) {
        // Gives the owner read, write and execute on both copies so they can be run.
        std::filesystem::permissions(dir.file(name), std::filesystem::perms::owner_all);
    }
    MovieBuilder small(5);
    small.frameSize(20, 20).showFrame();
    std::vector<uint8_t> image = small.build();
    std::string second = makeProjector(dir.file("bin/vexa"), image, "second");

    std::vector<uint8_t> program = readFile(kPlayer), written = readFile(second);
    // The second projector is exactly the original player plus the new movie and 8 bytes, and it
    // starts with the original player's bytes. So the first movie was dropped before the second
    // was appended.
    ASSERT_EQ(written.size(), program.size() + image.size() + 8);
    EXPECT_TRUE(std::equal(program.begin(), program.end(), written.begin()));
    CommandResult played = runCommand({second});
    EXPECT_EQ(played.status, 0);
    EXPECT_NE(played.out.find("version: 5\nlength: " + std::to_string(image.size()) + "\n"), std::string::npos);
}

TEST_F(VexaProjector, RefusesIncompleteMoviesAndItsOwnFile) {
    std::vector<uint8_t> cut = demoMovie();
    // Cut to 30 bytes, the demo makes projector fail with status 2 and report the incomplete
    // count, and no output file is created.
    cut.resize(30);
    ASSERT_TRUE(writeFile(dir.file("cut.vxb"), cut));
    CommandResult incomplete = runCommand({kVexa, "projector", dir.file("cut.vxb"), "-o", dir.file("out")});
    EXPECT_EQ(incomplete.status, 2);
    EXPECT_NE(incomplete.err.find("incomplete: 30 of 42 bytes"), std::string::npos) << incomplete.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("out")));

    std::string copy = dir.file("vexa-copy");
    std::filesystem::copy_file(kVexa, copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
    ASSERT_TRUE(writeFile(dir.file("demo.vxb"), demoMovie()));
    // The copy is asked to write a projector over itself. It must exit with status 2 and leave its
    // own file byte for byte equal to vexa.
    CommandResult self = runCommand({copy, "projector", dir.file("demo.vxb"), "-o", copy});
    EXPECT_EQ(self.status, 2);
    EXPECT_EQ(readFile(copy), readFile(kVexa));
}

}  // namespace
}  // namespace vexa
