// The numbered clip properties (_x ... _ymouse) read and written with the units and
// rounding scripts see: coordinates in pixels over twips, scale and rotation through the
// script transform cache, alpha over the 8.8 multiplier, and the player-wide settings.
#pragma once

#include "movie/display_object.h"
#include "player/clip_geometry.h"
#include "player/clip_names.h"
#include "script/values/script_value.h"

namespace vexa {

class Player;
struct ScriptObject;

constexpr double kPixelsPerTwip = 0.05;

// A script changed how the clip looks: it is redrawn, and the timeline leaves it alone.
inline void changedByScript(DisplayObject& clip) {
    clip.dirty = 1;
    clip.scriptControlled = 1;
}

// _x and _y, the properties scripts move clips with, in place: the translation in pixels
// over twips, written in whole twips (the value is a number other than NaN).
// Later: edit text fields place the top-left corner of their bounds there instead.
inline bool isPositionProperty(int index) { return index == kPropX || index == kPropY; }
inline double clipPosition(const DisplayObject& clip, int index) {
    return (index == kPropX ? clip.matrix.tx : clip.matrix.ty) * kPixelsPerTwip;
}
inline void moveClip(DisplayObject& clip, int index, double pixels) {
    int32_t& translation = index == kPropX ? clip.matrix.tx : clip.matrix.ty;
    const int32_t twips = toFixedSaturated(pixels * 20);
    if (translation == twips) return;
    translation = twips;
    changedByScript(clip);
}

// Undefined for numbers outside 0..21 and objects that are not clips.
ScriptValue getClipProperty(Player& player, ScriptObject* clipObject, int index);
// Ignored for such numbers and objects, for read-only properties and for numeric writes
// whose value is NaN. A change redraws the clip and keeps the timeline's hands off it.
void setClipProperty(Player& player, ScriptObject* clipObject, int index, const ScriptValue& value);

}  // namespace vexa
