// The rule that keeps the code of one movie from the clips of a movie of another security
// domain. A domain is named by the host of its movie's URL, or "local" for a file path.
#pragma once

#include <string>
#include <string_view>

namespace vexa {

struct ScriptEngine;
struct ScriptObject;

enum AccessMode : int {
    kAccessLookup = 0,  // lookups of names and paths
    kAccessAlways = 2,  // the engine's own walks: always admitted
};

// Lower-case host of a URL with a scheme and "//", else "local".
std::string domainName(std::string_view url);

// May the running code touch the object?
bool canAccess(ScriptEngine& engine, ScriptObject* object, AccessMode mode);

}  // namespace vexa
