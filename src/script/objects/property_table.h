// Own-property storage of an object: the slot list, the hash index and the slot caches.
#pragma once

#include <cstdint>

#include "script/objects/script_object.h"
#include "script/script_engine.h"

namespace vexa {

// Objects up to this many slots are searched by a scan; larger ones get a hash index.
constexpr uint32_t kScanSlotLimit = 8;

// Version visibility of a slot for code of the given version.
inline bool visibleToVersion(uint16_t flags, int version) {
    if ((flags & (kPropertyVersion7 | kPropertyVersion6 | kPropertyHiddenFrom6)) == 0) return true;
    if ((flags & kPropertyVersion7) && version < 7) return false;
    if ((flags & kPropertyVersion6) && version < 6) return false;
    if ((flags & kPropertyHiddenFrom6) && version >= 6) return false;
    return true;
}

// The newest own slot whose name matches, without caches or the access rule. The name of
// a dense element gets the array's elements slots first.
PropertySlot* lookupOwnSlot(ScriptObject* object, NameAtom* name, bool exact);

// Gives an array's dense elements slots of their own, in index order at the newest end.
void materializeElements(ScriptObject* object);
// Appends the value as dense element denseCount; false when memory runs out.
bool appendDenseElement(ScriptObject* object, const ScriptValue& value);
// Edits the dense elements in place: the removeCount values from index on go, the count
// given values take their place and the values after them move. index and removeCount
// must lie within denseCount. False (nothing changed) when memory runs out or the store
// would outgrow its largest capacity.
bool spliceDenseElements(ScriptObject* object, uint32_t index, uint32_t removeCount, const ScriptValue* values,
                         uint32_t count);

// The own slot of that name under the running code's name rule: the lookup cache first,
// then the index; null unless the access rule admits the running code to the object.
PropertySlot* findOwnSlotUncached(ScriptEngine& engine, ScriptObject* object, NameAtom* name);
// lookupOwnSlot with the common case in place: exact names in a small table without an
// index or elements, scanned newest first.
inline PropertySlot* lookupOwnSlotInPlace(ScriptObject* object, NameAtom* name, bool exact) {
    if (!exact || object->buckets || object->elements || object->denseValues) return lookupOwnSlot(object, name, exact);
    for (PropertySlot* slot = object->lastProperty; slot; slot = slot->previous) {
        if (slot->name == name) return slot;
    }
    return nullptr;
}

inline PropertySlot* findOwnSlot(ScriptEngine& engine, ScriptObject* object, NameAtom* name) {
    if (engine.severalDomains) return findOwnSlotUncached(engine, object, name);  // the access rule applies
    PropertySlot* cached = object->lookupCache;
    if (cached && cached->name == name) return cached;
    const bool exact = engine.running.isCurrentMovieV7;
    if (!exact || object->buckets || object->elements || object->denseValues) {
        return findOwnSlotUncached(engine, object, name);
    }
    PropertySlot* slot = lookupOwnSlotInPlace(object, name, true);
    if (slot) object->lookupCache = slot;
    return slot;
}

// Links a new slot (value undefined) at the newest end and into the index, and fills the
// special-name caches. Null when memory runs out.
PropertySlot* addSlot(ScriptEngine& engine, ScriptObject* object, NameAtom* name, uint16_t flags);

// Unlinks a slot and clears the caches that point at it; frees it unless it is in use.
void removeSlot(ScriptObject* object, PropertySlot* slot);

// Frees an unlinked slot and releases what it holds.
void freeSlot(PropertySlot* slot);

// Marks a slot in use so that a deletion meanwhile only unlinks it.
inline void holdSlot(PropertySlot* slot) { ++slot->uses; }
inline void dropSlot(PropertySlot* slot) {
    if (--slot->uses == 0 && slot->detached) freeSlot(slot);
}

// Drops every slot and the index (object destruction).
void clearSlots(ScriptObject* object);

}  // namespace vexa
