/*
 * Runs script calls on behalf of a property slot. Code of version 7 or later is limited by the
 * slot's nesting depth, older code by its running flag. callForSlot pins the owner and this object
 * and holds the slot, so a deletion during the call only detaches it.
 */
#include "script/objects/slot_calls.h"

#include "script/objects/object_members.h"
#include "script/objects/property_table.h"
#include "script/script_engine.h"

namespace vexa {

bool slotCallAllowed(const PropertySlot* slot, uint16_t runningFlags, int version) {
    if (version >= 7) return slot->accessorDepth < kAccessorDepthLimit;
    return (slot->flags & runningFlags) == 0;
}

bool callForSlot(ScriptEngine& engine, ScriptObject* owner, PropertySlot* slot, uint16_t runningFlag,
                 const ScriptValue& function, ScriptObject* thisObject, const ScriptValue* args, uint32_t argCount,
                 ScriptValue& result) {
    // Without a caller, result is left untouched.
    if (!engine.caller) return false;
    ObjectPin ownerPin = ObjectPin::retain(owner);
    ObjectPin thisPin = ObjectPin::retain(thisObject);
    holdSlot(slot);
    ScriptValue callee = function;  // the accessor may be replaced while it runs
    uint16_t wasRunning = slot->flags & runningFlag;
    slot->flags |= runningFlag;
    ++slot->accessorDepth;
    result = engine.caller->callFunction(engine, thisObject, callee, args, argCount);
    --slot->accessorDepth;
    // A nested call finds the flag already set and leaves it, so only the outermost call clears
    // it.
    if (!wasRunning) slot->flags &= static_cast<uint16_t>(~runningFlag);
    dropSlot(slot);
    return true;
}

}  // namespace vexa
