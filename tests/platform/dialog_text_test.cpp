/*
 * Checks three text helpers of the dialogs and menus: file filter strings split into named pattern
 * lists, a default extension added to chosen paths, and '&' mnemonics turned into '_' labels.
 */
#include "platform/dialog_text.h"

#include <gtest/gtest.h>

#include "resources/strings.h"

namespace vexa {
namespace {

TEST(DialogText, FiltersOfTheOpenAndProjectorDialogs) {
    std::vector<FileFilter> movie = parseFileFilter(kMovieFileFilter);
    ASSERT_EQ(movie.size(), 2u);
    EXPECT_EQ(movie[0].name, "Quorvane Vexa movie (*.vxb)");
    EXPECT_EQ(movie[0].patterns, (std::vector<std::string>{"*.vxb", "*.twl"}));
    EXPECT_EQ(movie[1].name, "All Files (*.*)");
    EXPECT_EQ(movie[1].patterns, (std::vector<std::string>{"*.*"}));

    std::vector<FileFilter> projector = parseFileFilter(kProjectorFileFilter);
    ASSERT_EQ(projector.size(), 1u);
    EXPECT_EQ(projector[0].name, "Projector (*.exe)");
    EXPECT_EQ(projector[0].patterns, (std::vector<std::string>{"*.exe"}));

    EXPECT_TRUE(parseFileFilter("").empty());
    EXPECT_TRUE(parseFileFilter("Name only").empty());
    // The doubled bar after the first pair ends parsing, so only filter A comes back, not B.
    EXPECT_EQ(parseFileFilter("A|*.a||B|*.b||").size(), 1u);
}

TEST(DialogText, DefaultExtensionOnlyForNamesWithoutOne) {
    EXPECT_EQ(withDefaultExtension("/tmp/show", "exe"), "/tmp/show.exe");
    EXPECT_EQ(withDefaultExtension("/tmp/show.bin", "exe"), "/tmp/show.bin");
    // Only the last path component counts: the dot in v1.2 belongs to a folder, so the name still
    // gets .exe.
    EXPECT_EQ(withDefaultExtension("/tmp/v1.2/show", "exe"), "/tmp/v1.2/show.exe");
    EXPECT_EQ(withDefaultExtension("", "exe"), "");
    EXPECT_EQ(withDefaultExtension("/tmp/", "exe"), "/tmp/");
}

TEST(DialogText, MnemonicsBecomeUnderscores) {
    EXPECT_EQ(mnemonicLabel("&Open..."), "_Open...");
    EXPECT_EQ(mnemonicLabel("C&reate Projector..."), "C_reate Projector...");
    EXPECT_EQ(mnemonicLabel("100%"), "100%");
    // A doubled ampersand stands for one literal '&' and marks no mnemonic, a literal underscore
    // is doubled so it is not taken as one, and a lone trailing '&' is dropped.
    EXPECT_EQ(mnemonicLabel("Fish && Chips"), "Fish & Chips");
    EXPECT_EQ(mnemonicLabel("snake_case"), "snake__case");
    EXPECT_EQ(mnemonicLabel("trailing&"), "trailing");
}

}  // namespace
}  // namespace vexa
