// Every option that `vexa --help` lists for `vexa run` is one the parser takes, and the
// parser takes none that the help does not list.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/run_tool.h"
#include "cli/tool_commands.h"

namespace vexa {
namespace {

struct ListedOption {
    std::string name;
    std::string value;  // the help's placeholder for the value; empty for a switch
};

// The option lines of the run section: from "vexa run" up to the next command. The
// descriptions start in one column (that of the first line's); what stands between an
// option's name and that column is its value's placeholder.
std::vector<ListedOption> runOptionsInHelp() {
    std::istringstream text(vexaUsage());
    std::vector<ListedOption> options;
    bool inRun = false;
    size_t column = std::string::npos;
    for (std::string line; std::getline(text, line);) {
        size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos) continue;
        if (line.compare(start, 5, "vexa ") == 0) {
            if (column == std::string::npos) column = line.find("play");
            inRun = line.compare(start, 8, "vexa run") == 0;
            continue;
        }
        if (!inRun || line.compare(start, 2, "--") != 0 || column == std::string::npos) continue;
        size_t nameEnd = line.find(' ', start);
        ListedOption option;
        option.name = line.substr(start, nameEnd - start);
        if (nameEnd < column) {
            std::string between = line.substr(nameEnd, column - nameEnd);
            size_t first = between.find_first_not_of(' ');
            if (first != std::string::npos) option.value = between.substr(first, between.find_last_not_of(' ') - first + 1);
        }
        options.push_back(option);
    }
    return options;
}

// A value the placeholder stands for.
std::string sampleValue(const std::string& placeholder) {
    const std::map<std::string, std::string> samples = {
        {"N", "3"},         {"K", "64"},      {"FILE", "out.png"},      {"DIR", "frames"},
        {"WxH", "40x30"},   {"NAME", "LOW"},  {"abort|continue", "continue"},
        {"TIME", "2004-03-02T09:05:07+01:00"}, {"MS", "500"},
    };
    auto found = samples.find(placeholder);
    return found == samples.end() ? std::string() : found->second;
}

TEST(HelpOptions, EveryListedRunOptionIsTakenByTheParser) {
    std::vector<ListedOption> listed = runOptionsInHelp();
    ASSERT_GE(listed.size(), 10u) << vexaUsage();
    for (const ListedOption& option : listed) {
        std::vector<std::string> arguments{"run", "movie.vxb", option.name};
        if (!option.value.empty()) {
            std::string value = sampleValue(option.value);
            ASSERT_FALSE(value.empty()) << option.name << " " << option.value << ": no sample value";
            arguments.push_back(value);
        }
        RunOptions options;
        std::string error;
        EXPECT_TRUE(parseRunOptions(arguments, options, error)) << option.name << ": " << error;
    }
}

TEST(HelpOptions, OptionsTheHelpDoesNotListAreRefused) {
    for (const char* unlisted : {"--verbose", "--replay"}) {
        RunOptions options;
        std::string error;
        EXPECT_FALSE(parseRunOptions({"run", "movie.vxb", unlisted, "x"}, options, error)) << unlisted;
        EXPECT_EQ(error, std::string("unknown run option ") + unlisted);
        bool listed = false;
        for (const ListedOption& option : runOptionsInHelp()) listed |= option.name == unlisted;
        EXPECT_FALSE(listed) << unlisted;
    }
}

}  // namespace
}  // namespace vexa
