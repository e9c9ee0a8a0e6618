/*
 * Classifies the first command-line argument as a tool word by exact, case-sensitive comparison
 * against a fixed table.
 */
#include "host/tool_words.h"

#include <string_view>

namespace vexa {

namespace {

struct NamedTool {
    std::string_view word;
    ToolWord tool;
};

constexpr NamedTool kToolWords[] = {
    {"info", ToolWord::info},      {"run", ToolWord::run},          {"projector", ToolWord::projector},
    {"--help", ToolWord::help},    {"--version", ToolWord::version},
};

}  // namespace

ToolWord toolWordOf(const std::vector<std::string>& arguments) {
    // No argument at all means a movie to play, not a tool.
    if (arguments.empty()) return ToolWord::none;
    for (const NamedTool& named : kToolWords) {
        if (arguments[0] == named.word) return named.tool;
    }
    return ToolWord::none;
}

}  // namespace vexa
