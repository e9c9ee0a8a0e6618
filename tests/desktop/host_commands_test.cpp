/*
 * Tests the host command layer. It checks that command URLs are recognised by prefix and name,
 * that arguments read as true or false, and that exec arguments are limited to plain names. It
 * also checks that a program is started from the twcommand folder beside the executable. The exec
 * test writes a shell script that records its working directory and argument count, then polls for
 * the file the script writes.
 */
#include "player/host_commands.h"
#include "desktop/twcommand_exec.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/temp_dir.h"

namespace vexa {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// The prefix is matched without regard to case, and only at the very start of the URL. An empty
// name, a trailing space or an unknown name gives none.
TEST(HostCommands, PrefixAndNamesIgnoreCase) {
    struct Case {
        const char* url;
        HostCommandKind kind;
    } cases[] = {
        {"TWCommand:quit", HostCommandKind::quit},
        {"twcommand:QUIT", HostCommandKind::quit},
        {"TWCOMMAND:FullScreen", HostCommandKind::fullScreen},
        {"TWCommand:allowscale", HostCommandKind::allowScale},
        {"TWCommand:showmenu", HostCommandKind::showMenu},
        {"TWCommand:TrapAllKeys", HostCommandKind::trapAllKeys},
        {"TWCommand:exec", HostCommandKind::exec},
        {"TWCommand:", HostCommandKind::none},
        {"TWCommand:quit ", HostCommandKind::none},
        {"TWCommand:launch", HostCommandKind::none},
        {"quit", HostCommandKind::none},
        {"http://example.test/TWCommand:quit", HostCommandKind::none},
        {"TWCommand", HostCommandKind::none},
    };
    for (const Case& c : cases) EXPECT_EQ(parseHostCommand(c.url), c.kind) << c.url;
}

TEST(HostCommands, ArgumentsAreTrueForNonZeroNumbersAndTrueOrYes) {
    // Numbers count whole, with surrounding spaces allowed, and are true when non-zero.
    for (const char* yes : {"true", "TRUE", "True", "yes", "YES", "1", "2", "-1", "0.5", " 3 ", "1e3"}) {
        EXPECT_TRUE(hostArgumentIsTrue(yes)) << yes;
    }
    // Words other than true and yes, and text after a number, all read as false.
    for (const char* no : {"false", "no", "0", "0.0", "-0", "", "   ", "on", "y", "1x", "nan", "yes please"}) {
        EXPECT_FALSE(hostArgumentIsTrue(no)) << no;
    }
}

TEST(HostCommands, ExecArgumentsNameOnlyProgramsInsideTheFolder) {
    // Letters, digits, underscores and dots are allowed. The names . and .. are refused, and so
    // are path separators, spaces, shell characters, hyphens and non-ASCII bytes.
    for (const char* allowed : {"run.sh", "Tool_2", "a.b.c", "...x", "X"}) EXPECT_TRUE(execArgumentAllowed(allowed)) << allowed;
    for (const char* refused : {"", ".", "..", "a/b", "../x", "..\\x", "/bin/sh", "a b", "x;y", "x|y", "$HOME", "~",
                                "tool-2", "a\nb", "\xc3\xa9"}) {
        EXPECT_FALSE(execArgumentAllowed(refused)) << refused;
    }
    EXPECT_EQ(twcommandFolder("/opt/vexa/bin/vexa"), "/opt/vexa/bin/twcommand");
    // A bare program name gives a folder relative to the current directory.
    EXPECT_EQ(twcommandFolder("vexa"), "./twcommand");
}

bool waitForFile(const std::string& path) {
    // Polls every 2 ms, up to 5000 times. Once the file appears it waits 20 ms more, so the
    // script's second write has landed before the file is read.
    for (int i = 0; i < 5000; ++i) {
        if (std::filesystem::exists(path)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

TEST(HostCommands, ExecStartsTheProgramInTheTwcommandFolderWithoutArguments) {
    TempDir dir;
    std::filesystem::create_directories(dir.file("bin/twcommand"));
    std::string script = dir.file("bin/twcommand/report.sh");
    // The script writes its working directory and then appends $#, so the output shows both where
    // it ran and how many arguments it got.
    std::string text = "#!/bin/sh\npwd > \"$(pwd)/../done.txt\"\necho \"$#\" >> \"$(pwd)/../done.txt\"\n";
    ASSERT_TRUE(writeFile(script, std::vector<uint8_t>(text.begin(), text.end())));
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    std::string program = dir.file("bin/vexa");

    EXPECT_TRUE(startTwcommandProgram(program, "report.sh"));
    ASSERT_TRUE(waitForFile(dir.file("bin/done.txt")));
    std::vector<uint8_t> bytes = readFile(dir.file("bin/done.txt"));
    std::string out(bytes.begin(), bytes.end());
    // The expected folder is compared in its resolved form.
    std::string folder = std::filesystem::canonical(dir.file("bin/twcommand")).string();
    EXPECT_EQ(out, folder + "\n0\n");

    // Nothing outside the folder, and nothing missing, is started.
    EXPECT_FALSE(startTwcommandProgram(program, "../twcommand/report.sh"));
    // A name that passes the check but names no existing file is also refused.
    EXPECT_FALSE(startTwcommandProgram(program, "missing.sh"));
    EXPECT_FALSE(startTwcommandProgram(program, "."));
    EXPECT_FALSE(startTwcommandProgram("", "report.sh"));
}

}  // namespace
}  // namespace vexa
