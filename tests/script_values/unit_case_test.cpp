// Case of 16-bit units: ASCII, the simple Unicode mappings (single units, alternating
// pairs, mappings into ASCII), units without case, and legacy units through the code page.
// The checked-in table is what its generator makes of the Unicode data.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "script/values/code_page.h"
#include "script/values/unit_case.h"
#include "support/temp_dir.h"

namespace vexa {
namespace {

TEST(UnitCase, SimpleMappings) {
    struct Case {
        uint16_t unit, upper, lower;
    } cases[] = {
        {'a', 'A', 'a'},       {'Z', 'Z', 'z'},       {'1', '1', '1'},       {0x00E9, 0x00C9, 0x00E9},
        {0x00C9, 0x00C9, 0x00E9}, {0x00DF, 0x00DF, 0x00DF},  // sharp s has no single upper unit
        {0x00FF, 0x0178, 0x00FF}, {0x00B5, 0x039C, 0x00B5}, {0x0101, 0x0100, 0x0101}, {0x0100, 0x0100, 0x0101},
        {0x017F, 'S', 0x017F},   {0x0130, 0x0130, 'i'},   {0x01C5, 0x01C4, 0x01C6}, {0x03C2, 0x03A3, 0x03C2},
        {0x0434, 0x0414, 0x0434}, {0x1F80, 0x1F88, 0x1F80}, {0xFF41, 0xFF21, 0xFF41}, {0xD801, 0xD801, 0xD801},
        {0x4E00, 0x4E00, 0x4E00}, {0xFFFF, 0xFFFF, 0xFFFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(upperCaseUnit(c.unit), c.upper) << std::hex << c.unit;
        EXPECT_EQ(lowerCaseUnit(c.unit), c.lower) << std::hex << c.unit;
    }
}

TEST(UnitCase, LegacyUnitsThroughTheCodePage) {
    CodePage page;
    ASSERT_TRUE(loadCodePage("WINDOWS-1252", page));
    struct Case {
        uint16_t unit, upper, lower;
    } cases[] = {
        {'a', 'A', 'a'},  {0xE9, 0xC9, 0xE9}, {0x9A, 0x8A, 0x9A},  // e acute, s caron
        {0xFF, 0x9F, 0xFF},                                        // y diaeresis: its capital is 0x9F here
        {0xB5, 0xB5, 0xB5},                                        // micro: its capital is not in the page
        {0x4142, 0x4142, 0x4142},                                  // a double-byte unit keeps its case
    };
    for (const Case& c : cases) {
        EXPECT_EQ(upperCaseLegacyUnit(c.unit, page), c.upper) << std::hex << c.unit;
        EXPECT_EQ(lowerCaseLegacyUnit(c.unit, page), c.lower) << std::hex << c.unit;
    }
}

TEST(UnitCase, TablesMatchTheirGenerator) {
    if (!std::filesystem::exists("/usr/share/unicode/UnicodeData.txt")) {
        GTEST_SKIP() << "the Unicode data (Debian's unicode-data) is not installed";
    }
    std::string source = VEXA_SOURCE_DIR;
    test::CommandResult result = test::runCommand({"/usr/bin/env", "python3", source + "/tools/case_tables.py"});
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<uint8_t> stored = test::readFile(source + "/src/script/values/case_tables.inc");
    EXPECT_EQ(result.out, std::string(stored.begin(), stored.end()));
}

}  // namespace
}  // namespace vexa
