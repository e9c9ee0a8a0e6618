// Host commands that movies send as URLs beginning with "TWCommand:", and their
// argument rule.
#pragma once

#include <cstdint>
#include <string_view>

namespace vexa {

enum class HostCommandKind : uint8_t { none, quit, fullScreen, allowScale, showMenu, trapAllKeys, exec };

// The command of a URL; the prefix and the names are matched without regard to ASCII
// case. none for other URLs and unknown names.
HostCommandKind parseHostCommand(std::string_view url);

// True when the argument parses as a number other than 0, or is "true" or "yes" in any case.
bool hostArgumentIsTrue(std::string_view argument);

}  // namespace vexa
