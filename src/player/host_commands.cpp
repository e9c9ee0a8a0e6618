/*
 * Recognizes host command URLs by a case-insensitive prefix and a name lookup in a fixed table. It
 * also decides whether a command's argument counts as true.
 */
#include "player/host_commands.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "base/case_compare.h"

namespace vexa {

namespace {

constexpr std::string_view kPrefix = "TWCommand:";

struct NamedCommand {
    std::string_view name;
    HostCommandKind kind;
};
constexpr NamedCommand kCommands[] = {
    {"quit", HostCommandKind::quit},
    {"fullscreen", HostCommandKind::fullScreen},
    {"allowscale", HostCommandKind::allowScale},
    {"showmenu", HostCommandKind::showMenu},
    {"trapallkeys", HostCommandKind::trapAllKeys},
    {"exec", HostCommandKind::exec},
};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

HostCommandKind parseHostCommand(std::string_view url) {
    if (!asciiStartsWithNoCase(url, kPrefix)) return HostCommandKind::none;
    // The whole remainder must equal a name, so "TWCommand:quit now" or a trailing space gives
    // none.
    std::string_view name = url.substr(kPrefix.size());
    for (const NamedCommand& command : kCommands) {
        if (asciiEqualNoCase(name, command.name)) return command.kind;
    }
    return HostCommandKind::none;
}

bool hostArgumentIsTrue(std::string_view argument) {
    // Words other than true and yes count as true only when the text parses as a number.
    if (asciiEqualNoCase(argument, "true") || asciiEqualNoCase(argument, "yes")) return true;
    std::string text(argument);
    size_t start = 0;
    while (start < text.size() && isSpace(text[start])) start++;
    // An empty or all-whitespace argument is false.
    if (start == text.size()) return false;
    char* end = nullptr;
    double value = std::strtod(text.c_str() + start, &end);
    while (*end && isSpace(*end)) end++;
    if (*end != '\0') return false;
    // Zero is false, and so is NaN, which strtod reads from "nan"; "inf" counts as true.
    return value != 0 && !std::isnan(value);
}

}  // namespace vexa
