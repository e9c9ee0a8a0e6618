// The keyboard focus: which instance has it, its bounds, the text field that takes
// typing, and the notifications when it moves (onKillFocus, onSetFocus and the Selection
// listeners). The focus rectangle is drawn around a focused instance that is not a text
// field while the _focusrect setting (the instance's own, else the player's) is on.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/geometry_types.h"
#include "script/values/script_value.h"

namespace vexa {

class Player;
struct DisplayObject;

struct FocusRecord {
    DisplayObject* focusedObject = nullptr;
    Rect focusBounds;                          // stage twips; empty without a focus
    DisplayObject* focusedTextField = nullptr;  // an edit text instance, or none
};

// Gives the instance (or nobody, with null) the keyboard focus and tells the instances
// and the Selection listeners when it moved.
void setFocus(Player& player, DisplayObject* instance);
// The instance's script object as a value; null when it has none.
ScriptValue instanceValue(Player& player, DisplayObject* instance);
// Calls the instance's method of that name, when it has one, then runs what it queued
// unless a script was already running. The instance may be gone afterwards.
void tellInstance(Player& player, DisplayObject* instance, std::string_view name, const ScriptValue* args,
                  uint32_t argCount);
// The instance's bounds on the stage, in twips.
Rect stageBounds(const DisplayObject& instance);
// The instance, or the subtree it heads, is going: the focus inside it is dropped without
// notifications, as there is nobody left to notify.
void forgetFocusWithin(Player& player, const DisplayObject& instance);
// The focus rectangle under the stage transform (twips to sub-pixels); empty when none is
// shown.
Rect focusRectangle(Player& player, const Matrix& stageMatrix);

}  // namespace vexa
