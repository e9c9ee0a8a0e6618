// The script properties of an instance that the mouse code reads (enabled, trackAsMenu,
// useHandCursor, hitArea) and the handlers it calls.
#pragma once

#include <string_view>

#include "script/values/script_value.h"

namespace vexa {

class Player;
struct DisplayObject;
struct ScriptEngine;
struct ScriptObject;

// The member of that name (inherited ones too); undefined when absent.
ScriptValue memberNamed(ScriptEngine& engine, ScriptObject* object, std::string_view name);
// A property of the instance's script object as a boolean; fallback when the instance
// has no object or the property is undefined.
bool instanceFlag(Player& player, DisplayObject& instance, std::string_view name, bool fallback);
// The clip named by the instance's hitArea property; null when it names none.
DisplayObject* hitAreaOf(Player& player, DisplayObject& instance);

// Calls the instance's handler of that name, when it has one, with the instance as its
// argument; then runs what it queued unless a script was already running.
void callInstanceHandler(Player& player, DisplayObject& instance, std::string_view name);

}  // namespace vexa
