/*
 * Exercises registering the player for its two movie types under a desktop data folder.
 * registerFileAssociations writes a desktop entry, an icon, one MIME package per extension and
 * defaults in mimeapps.list, and its result reports only what it actually wrote. A repeated run
 * writes nothing, a changed program path rewrites just the entry, and files other programs own are
 * kept. Helper tests cover quoting the Exec value, choosing the data folder from the environment,
 * and the MIME database refresh.
 */
#include "desktop/file_associations.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "support/temp_dir.h"

namespace vexa {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

std::string readText(const std::string& path) {
    std::vector<uint8_t> bytes = readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// Creates missing parent folders first, since the fixture's paths lie below applications, icons
// and mime folders a fresh temp dir lacks.
bool writeText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    return writeFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// Each test gets its own temporary data folder; the helpers give the paths expected below it.
class FileAssociations : public testing::Test {
protected:
    std::string entry() const { return dir.file("applications/KorrinVexa.KorrinVexa.desktop"); }
    std::string defaults() const { return dir.file("applications/mimeapps.list"); }
    std::string icon() const { return dir.file("icons/hicolor/48x48/apps/KorrinVexa.KorrinVexa.png"); }
    std::string package(const char* extension) const {
        return dir.file(std::string("mime/packages/KorrinVexa.KorrinVexa-") + extension + ".xml");
    }
    TempDir dir;
};

TEST_F(FileAssociations, FirstRunWritesEntryIconPackagesAndDefaults) {
    FileAssociationResult result = registerFileAssociations("/opt/vexa/bin/vexa", dir.path(), false);
    EXPECT_TRUE(result.desktopEntryWritten);
    EXPECT_TRUE(result.iconWritten);
    // Both counts are 2: one package and one default for each of vxb and twl.
    EXPECT_EQ(result.packagesWritten, 2);
    EXPECT_EQ(result.defaultsWritten, 2);

    std::string desktop = readText(entry());
    EXPECT_NE(desktop.find("[Desktop Entry]\n"), std::string::npos);
    // The program path is quoted and followed by %f, the desktop-entry field code for one file
    // argument.
    EXPECT_NE(desktop.find("\nExec=\"/opt/vexa/bin/vexa\" %f\n"), std::string::npos) << desktop;
    EXPECT_NE(desktop.find("\nName=Quorvane Vexa Player 7\n"), std::string::npos);
    EXPECT_NE(desktop.find("\nMimeType=application/x-vxb;application/x-twl;\n"), std::string::npos);
    EXPECT_NE(desktop.find("\nIcon=KorrinVexa.KorrinVexa\n"), std::string::npos);

    std::vector<uint8_t> png = readFile(icon());
    ASSERT_GT(png.size(), 8u);
    // The second byte of every PNG signature is 'P', enough to show a real image was written.
    EXPECT_EQ(png[1], 'P');
    EXPECT_NE(readText(package("vxb")).find("<glob pattern=\"*.vxb\"/>"), std::string::npos);
    EXPECT_NE(readText(package("twl")).find("<mime-type type=\"application/x-twl\">"), std::string::npos);
    EXPECT_EQ(readText(defaults()),
              "[Default Applications]\n"
              "application/x-vxb=KorrinVexa.KorrinVexa.desktop;\n"
              "application/x-twl=KorrinVexa.KorrinVexa.desktop;\n");

    // A second run with the same program changes nothing.
    FileAssociationResult again = registerFileAssociations("/opt/vexa/bin/vexa", dir.path(), false);
    // Files already holding what would be written are left alone, so the repeat reports false and
    // zero throughout.
    EXPECT_FALSE(again.desktopEntryWritten);
    EXPECT_FALSE(again.iconWritten);
    EXPECT_EQ(again.packagesWritten, 0);
    EXPECT_EQ(again.defaultsWritten, 0);
}

TEST_F(FileAssociations, TheOpenCommandIsReplacedButOtherValuesAreKept) {
    // The setup mimics leftovers: an entry with an older Exec, a foreign icon, a foreign vxb
    // package and an empty twl package.
    ASSERT_TRUE(writeText(entry(), "[Desktop Entry]\nExec=/old/vexa %f\n"));
    ASSERT_TRUE(writeText(icon(), "someone's icon"));
    ASSERT_TRUE(writeText(package("vxb"), "another program's type"));
    ASSERT_TRUE(writeText(package("twl"), ""));
    ASSERT_TRUE(writeText(defaults(),
                          "[Added Associations]\n"
                          "application/x-vxb=elsewhere.desktop;\n"
                          "\n"
                          "[Default Applications]\n"
                          "text/plain=editor.desktop;\n"
                          "application/x-vxb=other-player.desktop;\n"
                          "application/x-twl=\n"
                          "\n"
                          "[Removed Associations]\n"
                          "image/png=viewer.desktop;\n"));

    FileAssociationResult result = registerFileAssociations("/new/vexa", dir.path(), false);
    EXPECT_TRUE(result.desktopEntryWritten);
    EXPECT_NE(readText(entry()).find("\nExec=\"/new/vexa\" %f\n"), std::string::npos);
    EXPECT_FALSE(result.iconWritten);
    EXPECT_EQ(readText(icon()), "someone's icon");
    // Only the empty twl package counts as missing and is rewritten; the non-empty vxb one stays.
    EXPECT_EQ(result.packagesWritten, 1);
    EXPECT_EQ(readText(package("vxb")), "another program's type");
    EXPECT_NE(readText(package("twl")).find("*.twl"), std::string::npos);
    // Only the empty x-twl value is filled; the x-vxb default naming another player is kept, as
    // are the other sections and their order.
    EXPECT_EQ(result.defaultsWritten, 1);
    EXPECT_EQ(readText(defaults()),
              "[Added Associations]\n"
              "application/x-vxb=elsewhere.desktop;\n"
              "\n"
              "[Default Applications]\n"
              "text/plain=editor.desktop;\n"
              "application/x-vxb=other-player.desktop;\n"
              "application/x-twl=KorrinVexa.KorrinVexa.desktop;\n"
              "\n"
              "[Removed Associations]\n"
              "image/png=viewer.desktop;\n");
}

TEST_F(FileAssociations, DefaultsGoIntoAnExistingListWithoutTheirSection) {
    // The existing list lacks a final newline; one is added, then a blank line and the new
    // [Default Applications] section.
    ASSERT_TRUE(writeText(defaults(), "[Added Associations]\ntext/plain=editor.desktop;"));
    registerFileAssociations("/p/vexa", dir.path(), false);
    EXPECT_EQ(readText(defaults()),
              "[Added Associations]\n"
              "text/plain=editor.desktop;\n"
              "\n"
              "[Default Applications]\n"
              "application/x-vxb=KorrinVexa.KorrinVexa.desktop;\n"
              "application/x-twl=KorrinVexa.KorrinVexa.desktop;\n");
}

TEST(FileAssociationRules, ExecValueQuotesThePath) {
    struct Case {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/usr/bin/vexa", "\"/usr/bin/vexa\" %f"},
        {"/home/me/My Apps/vexa", "\"/home/me/My Apps/vexa\" %f"},
        {"/a\"b/$HOME/`x`/100%/c\\d", "\"/a\\\\\"b/\\\\$HOME/\\\\`x\\\\`/100%%/c\\\\\\\\d\" %f"},
    };
    // Inside the quotes a double quote, dollar sign, backquote and backslash each get a backslash,
    // then the whole value has its backslashes doubled as a desktop-entry string and % becomes %%;
    // so a quote in the path appears as two backslashes and the quote, and a backslash as four.
    for (const Case& c : cases) EXPECT_EQ(desktopExecValue(c.path), std::optional<std::string>(c.exec)) << c.path;
    // A path with a line break and an empty path both give nullopt instead of a quoted value.
    EXPECT_EQ(desktopExecValue("/tmp/line\nbreak"), std::nullopt);
    EXPECT_EQ(desktopExecValue(""), std::nullopt);
}

TEST(FileAssociationRules, NothingIsWrittenWithoutAnAbsoluteDataFolder) {
    TempDir dir;
    // The working folder moves into the temp dir for the call, so a wrongly created relative
    // folder would land there and be caught below; it is restored before any check.
    std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    FileAssociationResult result = registerFileAssociations("/usr/bin/vexa", "relative/share", false);
    std::filesystem::current_path(before);
    EXPECT_FALSE(result.desktopEntryWritten);
    EXPECT_FALSE(std::filesystem::exists(dir.file("relative")));
    EXPECT_FALSE(registerFileAssociations("/usr/bin/vexa", "", false).iconWritten);
}

TEST(FileAssociationRules, DataFolderFromTheEnvironment) {
    std::string savedData = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_DATA_HOME", "/data/home", 1);
    setenv("HOME", "/home/me", 1);
    EXPECT_EQ(desktopDataHome(), "/data/home");
    setenv("XDG_DATA_HOME", "relative", 1);
    // A relative XDG_DATA_HOME is ignored in favour of .local/share under HOME; with neither
    // usable the result is empty.
    EXPECT_EQ(desktopDataHome(), "/home/me/.local/share");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(desktopDataHome(), "/home/me/.local/share");
    unsetenv("HOME");
    EXPECT_EQ(desktopDataHome(), "");
    if (!savedData.empty()) setenv("XDG_DATA_HOME", savedData.c_str(), 1);
    if (!savedHome.empty()) setenv("HOME", savedHome.c_str(), 1);
}

TEST(FileAssociationRules, TheMimeDatabaseIsRefreshedWhenAPackageIsWritten) {
    // The refresh needs update-mime-database on the PATH; without it the test is skipped, not
    // failed.
    if (system("command -v update-mime-database >/dev/null 2>&1") != 0) GTEST_SKIP() << "no update-mime-database";
    TempDir dir;
    // Passing true asks for the refresh, whose globs2 file under mime/ must map the vxb glob to
    // its type.
    registerFileAssociations("/usr/bin/vexa", dir.path(), true);
    std::string globs = readText(dir.file("mime/globs2"));
    EXPECT_NE(globs.find("application/x-vxb:*.vxb"), std::string::npos) << globs;
}

}  // namespace
}  // namespace vexa
