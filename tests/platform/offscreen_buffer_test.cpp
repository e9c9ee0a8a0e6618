/*
 * Checks the offscreen pixel buffer's row padding, zeroing and refusal of bad sizes, plus the
 * system facts helpers for language codes and platform values.
 */
#include "platform/offscreen_buffer.h"

#include <gtest/gtest.h>

#include "platform/system_facts.h"

namespace vexa {
namespace {

TEST(OffscreenBuffer, RowsAreAMultipleOfFourPixelsAndStartZeroed) {
    OffscreenBuffer buffer;
    ASSERT_TRUE(buffer.create(5, 3));
    // Width 5 pads to 8 pixels, so 32 bytes a row means 4 bytes a pixel; width 8 needs no padding
    // and gives the same 32.
    EXPECT_EQ(buffer.rowBytes, 32);
    EXPECT_EQ(buffer.width, 5);
    EXPECT_EQ(buffer.height, 3);
    for (int i = 0; i < 32 * 3; ++i) ASSERT_EQ(buffer.bits[i], 0) << i;

    ASSERT_TRUE(buffer.create(8, 1));
    EXPECT_EQ(buffer.rowBytes, 32);
    EXPECT_FALSE(buffer.create(0, 10));
    EXPECT_FALSE(buffer.exists());
    EXPECT_FALSE(buffer.create(10, -1));
    EXPECT_FALSE(buffer.create(100000, 100000));
    // A failed create leaves no buffer behind, as exists() and the null bits show.
    EXPECT_EQ(buffer.bits, nullptr);
}

TEST(SystemFacts, LanguageOfLocaleNames) {
    EXPECT_EQ(languageOfLocale("de_CH.UTF-8"), "de");
    EXPECT_EQ(languageOfLocale("fr"), "fr");
    // C, POSIX, empty and one-letter names fall back to en; otherwise the part before '_' or '.'
    // is the language.
    EXPECT_EQ(languageOfLocale("C"), "en");
    EXPECT_EQ(languageOfLocale("C.UTF-8"), "en");
    EXPECT_EQ(languageOfLocale("POSIX"), "en");
    EXPECT_EQ(languageOfLocale(""), "en");
    EXPECT_EQ(languageOfLocale("x"), "en");
    SystemFacts facts = readSystemFacts();
    EXPECT_EQ(facts.osName, "Linux");
    EXPECT_EQ(facts.wheelScrollLines, 3);
}

}  // namespace
}  // namespace vexa
