// Events the player tells the listener lists of broadcasters (the global Mouse, Key,
// Stage and Selection, and movie clip loaders): the object's broadcastMessage is called
// with the event's name and arguments, under the usual script limits.
#pragma once

#include <cstdint>
#include <string_view>

#include "script/values/script_value.h"

namespace vexa {

class Player;
struct ScriptObject;

// Calls broadcastMessage (event name, arguments...) of the global object of that name,
// then runs what the listeners queued unless a script was already running. True when
// the call returned true.
bool broadcastToGlobal(Player& player, std::string_view objectName, std::string_view eventName,
                       const ScriptValue* args, uint32_t argCount);
// The same for any broadcaster object.
bool broadcastFrom(Player& player, ScriptObject* object, std::string_view eventName, const ScriptValue* args,
                   uint32_t argCount);

}  // namespace vexa
