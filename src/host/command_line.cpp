/*
 * Turns a raw command line, or a split argument list, into one argument string, and strips
 * surrounding quotes to give the movie location.
 */
#include "host/command_line.h"

namespace vexa {

std::string_view argumentString(std::string_view commandLine) {
    size_t at = 0;
    if (!commandLine.empty() && commandLine[0] == '"') {
        size_t closing = commandLine.find('"', 1);
        // A quote that is never closed leaves no argument string at all.
        at = closing == std::string_view::npos ? commandLine.size() : closing + 1;
    } else {
        while (at < commandLine.size() && static_cast<unsigned char>(commandLine[at]) > 32) at++;
    }
    // This skips the separators between the program name and the argument; a zero byte stops the
    // skip.
    while (at < commandLine.size() && static_cast<unsigned char>(commandLine[at]) >= 1 &&
           static_cast<unsigned char>(commandLine[at]) <= 32)
        at++;
    return commandLine.substr(at);
}

std::string movieLocation(std::string_view arguments) {
    if (!arguments.empty() && arguments[0] == '"') {
        arguments.remove_prefix(1);
        // For example "a b" with its quotes becomes a b; a lone quote becomes empty.
        if (!arguments.empty()) arguments.remove_suffix(1);
    }
    return std::string(arguments);
}

std::string joinArguments(const std::vector<std::string>& words) {
    std::string joined;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0) joined.push_back(' ');
        joined += words[i];
    }
    return joined;
}

}  // namespace vexa
