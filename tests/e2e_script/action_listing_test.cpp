// `vexa info --actions`: after the tag list, every action block with a header line that
// names its tag offset and kind, then its disassembly.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "support/action_blocks.h"
#include "support/movie_builder.h"
#include "support/temp_dir.h"
#include "support/timeline_tags.h"

namespace vexa {
namespace {

using test::MovieBuilder;
using test::TagList;

TEST(ActionListing, EveryBlockIsListedUnderItsTagOffset) {
    TagList sprite;
    test::doAction(sprite, R"(push "in the sprite" trace)");
    sprite.showFrame();
    MovieBuilder movie(7);
    movie.frameSize(100, 100);
    movie.sprite(5, sprite);
    test::initAction(movie, 5, R"(push "init" trace)");
    test::place2(movie, {.depth = 1, .id = 5, .clipActions = test::clipActions({{0x2, R"(nextFrame)"}})});
    test::doAction(movie, R"(push "frame" trace  stop)");
    // A tagButton2: id, track-as-menu byte, offset to the condition records, an empty
    // record list, then one condition record (the last: size 0).
    std::vector<uint8_t> button{6, 0, 0, 3, 0, 0, 0, 0, 0x08, 0};
    std::vector<uint8_t> release = test::actionBlock("play");
    button.insert(button.end(), release.begin(), release.end());
    movie.tag(34, button);
    movie.showFrame();
    std::vector<uint8_t> bytes = movie.build();

    test::TempDir dir;
    std::string path = dir.file("movie.vxb");
    ASSERT_TRUE(test::writeFile(path, bytes));
    test::CommandResult plain = test::runCommand({VEXA_BINARY, "info", path});
    test::CommandResult listed = test::runCommand({VEXA_BINARY, "info", "--actions", path});
    ASSERT_EQ(listed.status, 0) << listed.err;
    // The normal output comes first, unchanged.
    ASSERT_EQ(listed.out.compare(0, plain.out.size(), plain.out), 0);
    std::string actions = listed.out.substr(plain.out.size());
    // The offsets of the tags that carry blocks, from the tag list.
    std::vector<std::string> at;
    size_t line = 0;
    while (line < plain.out.size()) {
        size_t end = plain.out.find('\n', line);
        std::string text = plain.out.substr(line, end - line);
        line = end + 1;
        size_t start = text.find_first_not_of(' ');
        size_t space = text.find(' ', start);
        if (space == std::string::npos || !isdigit(static_cast<unsigned char>(text[start]))) continue;
        std::string code = text.substr(space + 1, text.find(' ', space + 1) - space - 1);
        if (code == "12" || code == "59" || code == "26" || code == "34") at.push_back(text.substr(start, space - start));
    }
    ASSERT_EQ(at.size(), 5u) << plain.out;
    EXPECT_EQ(actions, "actions at " + at[0] + ": frame actions\npush \"in the sprite\"\ntrace\nend\n"
                       "actions at " + at[1] + ": init actions of sprite 5\npush \"init\"\ntrace\nend\n"
                       "actions at " + at[2] + ": clip event mask 0x2\nnextFrame\nend\n"
                       "actions at " + at[3] + ": frame actions\npush \"frame\"\ntrace\nstop\nend\n"
                       "actions at " + at[4] + ": button conditions 0x8\nplay\nend\n");
}

TEST(ActionListing, UsageErrors) {
    test::CommandResult twice = test::runCommand({VEXA_BINARY, "info", "--actions", "--actions", "a.vxb"});
    EXPECT_EQ(twice.status, 1);
    test::CommandResult none = test::runCommand({VEXA_BINARY, "info", "--actions"});
    EXPECT_EQ(none.status, 1);
}

}  // namespace
}  // namespace vexa
