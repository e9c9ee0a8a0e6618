#include "player/load_requests.h"

#include "base/case_compare.h"
#include "player/host_commands.h"
#include "player/player.h"

namespace vexa {

int32_t levelOfTarget(std::string_view target) {
    constexpr std::string_view kPrefix = "_level";
    if (!asciiStartsWithNoCase(target, kPrefix) || target.size() == kPrefix.size()) return -1;
    int64_t level = 0;
    for (char c : target.substr(kPrefix.size())) {
        if (c < '0' || c > '9') return -1;
        level = level * 10 + (c - '0');
        if (level >= kFirstReservedLevel) return -1;
    }
    return static_cast<int32_t>(level);
}

void LoadRequests::getURL(ScriptEngine& engine, ScriptObject* clip, std::string_view url, std::string_view target,
                          uint8_t flags) {
    if (parseHostCommand(url) != HostCommandKind::none) {
        player_.hostCommand(url, target);
        return;
    }
    // Nothing to load into a level: the level is unloaded.
    const int32_t level = levelOfTarget(target);
    if (url.empty() && level >= 0) {
        player_.unloadLevel(level);
        return;
    }
    // Later: every other request becomes a URL stream (movies, variables, the browser).
}

}  // namespace vexa
