// The numbered clip properties (_x ... _ymouse) read and written with the units and
// rounding scripts see: coordinates in pixels over twips, scale and rotation through the
// script transform cache, alpha over the 8.8 multiplier, and the player-wide settings.
#pragma once

#include "script/values/script_value.h"

namespace vexa {

class Player;
struct ScriptObject;

// Undefined for numbers outside 0..21 and objects that are not clips.
ScriptValue getClipProperty(Player& player, ScriptObject* clipObject, int index);
// Ignored for such numbers and objects, for read-only properties and for numeric writes
// whose value is NaN. A change redraws the clip and keeps the timeline's hands off it.
void setClipProperty(Player& player, ScriptObject* clipObject, int index, const ScriptValue& value);

}  // namespace vexa
