// Calls into script on behalf of a property slot (getters, setters, watchers), with the
// re-entry rule: code of version 7 may nest calls on one slot while fewer than 63 are in
// progress; older code sees a slot whose accessor runs as a plain slot.
#pragma once

#include <cstdint>

#include "script/objects/script_object.h"

namespace vexa {

struct ScriptEngine;

// May a call of this kind (running flags of getter/setter, or of the watcher) start now?
bool slotCallAllowed(const PropertySlot* slot, uint16_t runningFlags, int version);

// A getter or setter counts only when it is set (not undefined or null).
inline bool isAccessorFunction(const ScriptValue& value) { return !value.isUndefined() && !value.isNull(); }

// Calls function on thisObject for the slot of owner, marking the call in progress. Both
// the owner and the slot stay valid through the call. false when no call could be made.
bool callForSlot(ScriptEngine& engine, ScriptObject* owner, PropertySlot* slot, uint16_t runningFlag,
                 const ScriptValue& function, ScriptObject* thisObject, const ScriptValue* args, uint32_t argCount,
                 ScriptValue& result);

}  // namespace vexa
