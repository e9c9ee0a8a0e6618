/*
 * Table-driven tests pin down how the host turns a raw command line into a movie location.
 * argumentString strips the program name and the whitespace after it. movieLocation unwraps one
 * quoted argument. joinArguments rebuilds one string from already split arguments, so that path
 * also ends in movieLocation.
 */
#include "host/command_line.h"

#include <gtest/gtest.h>

namespace vexa {
namespace {

// A quoted program name ends at its closing quote even with no space after it, and an unclosed
// quote swallows the whole line. Control bytes after the name are skipped like spaces and tabs.
// Trailing spaces after real arguments are kept.
TEST(CommandLine, ArgumentStringSkipsTheProgramNameAndTheSpacesAfterIt) {
    struct Case {
        const char* commandLine;
        const char* arguments;
    } cases[] = {
        {"vexa.exe movie.vxb", "movie.vxb"},
        {"\"C:\\Program Files\\vexa.exe\"   \t movie.vxb", "movie.vxb"},
        {"\"C:\\Program Files\\vexa.exe\"movie.vxb", "movie.vxb"},
        {"\"unterminated program name", ""},
        {"vexa.exe", ""},
        {"vexa.exe    ", ""},
        {"", ""},
        {"vexa.exe \"my movie.vxb\" trailing  ", "\"my movie.vxb\" trailing  "},
        {"vexa.exe\x01\x02 x", "x"},
    };
    for (const Case& c : cases) EXPECT_EQ(argumentString(c.commandLine), c.arguments) << c.commandLine;
}

// Only a leading quote triggers unwrapping, so text that begins unquoted comes back whole even
// when it holds quotes. A lone quote and an empty pair both yield an empty location.
TEST(CommandLine, MovieLocationDropsTheFirstAndLastCharacterOfAQuotedArgument) {
    struct Case {
        const char* arguments;
        const char* location;
    } cases[] = {
        {"\"/movies/my movie.vxb\"", "/movies/my movie.vxb"},
        {"/movies/plain.vxb", "/movies/plain.vxb"},
        // Only one argument is understood: a quoted path followed by more text loses
        // its first and last characters and is not a valid path.
        {"\"/movies/a.vxb\" extra", "/movies/a.vxb\" extr"},
        {"two words", "two words"},
        {"\"", ""},
        {"\"\"", ""},
        {"", ""},
        {"x\"quoted\"", "x\"quoted\""},
    };
    for (const Case& c : cases) EXPECT_EQ(movieLocation(c.arguments), c.location) << c.arguments;
}

TEST(CommandLine, SplitArgumentsJoinWithSingleSpaces) {
    EXPECT_EQ(joinArguments({}), "");
    EXPECT_EQ(joinArguments({"my", "movie.vxb"}), "my movie.vxb");
    // Empty pieces still get a separating space, so the result keeps a leading space.
    EXPECT_EQ(joinArguments({"", "x"}), " x");
    EXPECT_EQ(movieLocation(joinArguments({"\"a b.vxb\""})), "a b.vxb");
}

}  // namespace
}  // namespace vexa
