// The native classes of the keyboard and the focus: class 800, the Key object's getAscii,
// getCode, isDown and isToggled; class 600, the Selection object's methods.
#pragma once

#include <cstdint>

namespace vexa {

struct ScriptEngine;

constexpr int32_t kSelectionClass = 600;
constexpr int32_t kKeyClass = 800;

// Puts both classes into the engine's native class table.
void registerKeyNatives(ScriptEngine& engine);

}  // namespace vexa
