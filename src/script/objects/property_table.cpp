#include "script/objects/property_table.h"

#include <cstdlib>
#include <new>

#include "script/script_engine.h"

namespace vexa {
namespace {

constexpr uint32_t kFirstBucketCount = 16;

void insertInBucket(ScriptObject* object, PropertySlot* slot) {
    PropertySlot*& head = object->buckets[slot->name->foldedHash & object->bucketMask];
    slot->nextInBucket = head;
    head = slot;
}

// (Re)builds the index with the given bucket count; oldest slots go in first, so every
// chain runs from newest to oldest like the scan.
void rebuildIndex(ScriptObject* object, uint32_t bucketCount) {
    auto** buckets = static_cast<PropertySlot**>(std::calloc(bucketCount, sizeof(PropertySlot*)));
    if (!buckets) return;  // keep the old index (or the scan) when memory runs out
    std::free(object->buckets);
    object->buckets = buckets;
    object->bucketMask = bucketCount - 1;
    for (PropertySlot* slot = object->firstProperty; slot; slot = slot->next) insertInBucket(object, slot);
}

}  // namespace

PropertySlot* lookupOwnSlot(const ScriptObject* object, NameAtom* name, bool exact) {
    if (!object->buckets) {
        if (exact) {
            for (PropertySlot* slot = object->lastProperty; slot; slot = slot->previous) {
                if (slot->name == name) return slot;
            }
            return nullptr;
        }
        for (PropertySlot* slot = object->lastProperty; slot; slot = slot->previous) {
            if (namesEqual(slot->name, name, false)) return slot;
        }
        return nullptr;
    }
    PropertySlot* slot = object->buckets[name->foldedHash & object->bucketMask];
    if (exact) {
        while (slot && slot->name != name) slot = slot->nextInBucket;
        return slot;
    }
    while (slot && !namesEqual(slot->name, name, false)) slot = slot->nextInBucket;
    return slot;
}

PropertySlot* findOwnSlotUncached(ScriptEngine& engine, ScriptObject* object, NameAtom* name) {
    bool exact = engine.running.isCurrentMovieV7;
    PropertySlot* slot = object->lookupCache;
    if (!slot || !namesEqual(slot->name, name, exact)) {
        slot = lookupOwnSlot(object, name, exact);
        if (!slot) return nullptr;
        object->lookupCache = slot;
    }
    if (engine.clips && !engine.clips->canAccess(engine, object)) return nullptr;
    return slot;
}

PropertySlot* addSlot(ScriptEngine& engine, ScriptObject* object, NameAtom* name, uint16_t flags) {
    void* memory = std::malloc(sizeof(PropertySlot));
    if (!memory) return nullptr;
    if (object->slotCount + 1 > kScanSlotLimit && !object->buckets) {
        rebuildIndex(object, kFirstBucketCount);
    }
    auto* slot = new (memory) PropertySlot();
    slot->name = name;
    retainAtom(name);
    slot->flags = flags;
    slot->previous = object->lastProperty;
    if (object->lastProperty) object->lastProperty->next = slot;
    else object->firstProperty = slot;
    object->lastProperty = slot;
    ++object->slotCount;
    if (object->buckets) {
        insertInBucket(object, slot);
        if (object->slotCount * 2 >= object->bucketMask + 1) rebuildIndex(object, (object->bucketMask + 1) * 2);
    }
    const PlayerAtoms& names = engine.names;
    bool exact = engine.running.isCurrentMovieV7;
    if (namesEqual(name, names.proto, exact)) object->protoSlot = slot;
    else if (namesEqual(name, names.resolve, exact)) object->resolveSlot = slot;
    else if (namesEqual(name, names.length, exact)) object->lengthSlot = slot;
    return slot;
}

void removeSlot(ScriptObject* object, PropertySlot* slot) {
    if (slot->previous) slot->previous->next = slot->next;
    else object->firstProperty = slot->next;
    if (slot->next) slot->next->previous = slot->previous;
    else object->lastProperty = slot->previous;
    if (object->buckets) {
        PropertySlot** link = &object->buckets[slot->name->foldedHash & object->bucketMask];
        while (*link && *link != slot) link = &(*link)->nextInBucket;
        if (*link) *link = slot->nextInBucket;
    }
    --object->slotCount;
    if (object->lookupCache == slot) object->lookupCache = nullptr;
    if (object->resolveSlot == slot) object->resolveSlot = nullptr;
    if (object->lengthSlot == slot) object->lengthSlot = nullptr;
    if (object->protoSlot == slot) object->protoSlot = nullptr;
    slot->next = slot->previous = slot->nextInBucket = nullptr;
    if (slot->uses > 0) slot->detached = 1;
    else freeSlot(slot);
}

void freeSlot(PropertySlot* slot) {
    NameAtom* name = slot->name;
    SlotAccessor* accessor = slot->accessor;
    slot->~PropertySlot();  // releases the value
    std::free(slot);
    releaseAtom(name);
    if (accessor) {
        accessor->~SlotAccessor();
        std::free(accessor);
    }
}

void clearSlots(ScriptObject* object) {
    PropertySlot* slot = object->firstProperty;
    object->firstProperty = object->lastProperty = nullptr;
    object->lookupCache = object->resolveSlot = object->lengthSlot = object->protoSlot = nullptr;
    object->slotCount = 0;
    std::free(object->buckets);
    object->buckets = nullptr;
    object->bucketMask = 0;
    while (slot) {
        PropertySlot* next = slot->next;
        if (slot->uses > 0) {
            slot->detached = 1;
            slot->next = slot->previous = slot->nextInBucket = nullptr;
        } else {
            freeSlot(slot);
        }
        slot = next;
    }
}

}  // namespace vexa
