// The native classes the player serves itself: class 9, updateAfterEvent; class 250, the
// interval timers; class 500, Sound; the MovieClip classes 900 and 901; the Key and Selection
// classes; class 5, Mouse, and 105, Button.
#pragma once

namespace vexa {

struct ScriptEngine;

// Puts the player's classes into the engine's native class table; their natives reach the
// Player through the engine.
void registerPlayerNatives(ScriptEngine& engine);

}  // namespace vexa
