// The variables a timeline sends with a web request of getURL, loadVariables or loadMovie
// with a method: name=value pairs, URL-encoded, joined by "&".
#pragma once

#include <string>

namespace vexa {

struct ScriptEngine;
struct ScriptObject;

// The clip's enumerable variables in the order a for-in loop visits them, names beginning
// with "$" left out. Text goes in the code page for movies older than version 6.
std::string clipVariablesQuery(ScriptEngine& engine, ScriptObject* clip);

}  // namespace vexa
