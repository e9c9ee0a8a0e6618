#include "script/objects/property_table.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "base/pool_objects.h"
#include "script/script_engine.h"

namespace vexa {
namespace {

constexpr uint32_t kFirstBucketCount = 16;

// Is the slot the element table's entry for its index? Such slots stay out of the hash index.
bool inElements(const ScriptObject* object, const PropertySlot* slot) {
    const NameAtom* name = slot->name;
    return object->elements && name->isArrayIndex() && static_cast<uint32_t>(name->index) < object->elementCapacity &&
           object->elements[name->index] == slot;
}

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
    for (PropertySlot* slot = object->firstProperty; slot; slot = slot->next) {
        if (!inElements(object, slot)) insertInBucket(object, slot);
    }
}
constexpr uint32_t kFirstElementCapacity = 16;
constexpr uint32_t kLargestElementCapacity = 1u << 24;

// Freed slots wait here for reuse, so that objects that come and go do not go through
// malloc each time. Script engines run on one thread each; the list is per thread.
constexpr uint32_t kKeptFreeSlots = 1u << 17;
struct FreeSlots {
    void* head = nullptr;
    uint32_t count = 0;
    ~FreeSlots() {
        while (void* slot = head) {
            head = *static_cast<void**>(slot);
            std::free(slot);
        }
    }
};
thread_local FreeSlots freeSlots;

void* takeSlotMemory() {
    FreeSlots& list = freeSlots;
    if (void* slot = list.head) {
        list.head = *static_cast<void**>(slot);
        --list.count;
        return slot;
    }
    return std::malloc(sizeof(PropertySlot));
}

void giveSlotMemory(void* slot) {
    FreeSlots& list = freeSlots;
    if (list.count >= kKeptFreeSlots) {
        std::free(slot);
        return;
    }
    *static_cast<void**>(slot) = list.head;
    list.head = slot;
    ++list.count;
}

// Makes room in the element table for index, taking in the slots already there.
void growElements(ScriptObject* object, uint32_t index) {
    uint32_t old = object->elementCapacity;
    uint32_t capacity = old ? old : kFirstElementCapacity;
    while (capacity <= index) capacity *= 2;
    auto** elements = static_cast<PropertySlot**>(std::realloc(object->elements, capacity * sizeof(PropertySlot*)));
    if (!elements) return;  // lookups use the hash index
    for (uint32_t i = old; i < capacity; ++i) elements[i] = nullptr;
    object->elements = elements;
    object->elementCapacity = capacity;
    // Index slots outside the table are counted from the first table on; when there are
    // none, only the caller's new slot goes in.
    if (old > 0 && object->strayElements == 0) return;
    object->strayElements = 0;
    for (PropertySlot* slot = object->firstProperty; slot; slot = slot->next) {
        NameAtom* name = slot->name;
        if (!name->isArrayIndex() || name->index < 0) continue;
        uint32_t i = static_cast<uint32_t>(name->index);
        if (i >= old && i < capacity && !elements[i]) {
            elements[i] = slot;
            ++object->elementCount;
        } else if (i >= capacity) {
            ++object->strayElements;
        }
    }
    // Slots that moved into the table leave the hash index.
    if (object->buckets) rebuildIndex(object, object->bucketMask + 1);
}

// Enters an array element in the table while the array stays dense.
void noteElement(ScriptObject* object, PropertySlot* slot) {
    NameAtom* name = slot->name;
    if (object->classKind != kClassArray || !name->isArrayIndex() || name->index < 0) return;
    uint32_t index = static_cast<uint32_t>(name->index);
    if (index >= object->elementCapacity) {
        if (index >= kLargestElementCapacity || index >= 2 * (object->elementCount + 8)) {
            ++object->strayElements;
            return;
        }
        growElements(object, index);
        if (index >= object->elementCapacity) {  // out of memory
            ++object->strayElements;
            return;
        }
    }
    if (!object->elements[index]) {
        object->elements[index] = slot;
        ++object->elementCount;
    }
}

// Takes an array's dense values from it: the array forgets them before anything is done
// with them, so that releasing or re-adding them meets an ordinary array.
ScriptValue* detachDenseValues(ScriptObject* object, uint32_t& count) {
    ScriptValue* values = object->denseValues;
    count = object->denseCount;
    object->denseValues = nullptr;
    object->denseCount = object->denseCapacity = 0;
    return values;
}

void freeDenseValues(ScriptValue* values, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) values[i].~ScriptValue();
    std::free(values);
}

}  // namespace

void materializeElements(ScriptObject* object) {
    uint32_t count;
    ScriptValue* values = detachDenseValues(object, count);
    ScriptEngine& engine = *object->engine;
    for (uint32_t i = 0; i < count; ++i) {
        AtomRef name = AtomRef::adopt(internIndex(engine.atoms, static_cast<int32_t>(i)));
        PropertySlot* slot = name.get() ? addSlot(engine, object, name, 0) : nullptr;
        if (slot) slot->value = std::move(values[i]);
    }
    freeDenseValues(values, count);
}

namespace {

// Room for count dense values; false when memory runs out or count passes the largest capacity.
bool reserveDense(ScriptObject* object, uint64_t count) {
    if (count <= object->denseCapacity) return true;
    if (count > kLargestElementCapacity) return false;
    uint32_t capacity = object->denseCapacity ? object->denseCapacity : kFirstElementCapacity;
    while (capacity < count) capacity *= 2;
    // Values hold no pointers into themselves, so they move with their memory; growing in
    // place (or by remapping pages) keeps large arrays from being copied.
    void* memory = std::realloc(static_cast<void*>(object->denseValues), capacity * sizeof(ScriptValue));
    if (!memory) return false;
    object->denseValues = static_cast<ScriptValue*>(memory);
    object->denseCapacity = capacity;
    return true;
}

}  // namespace

bool appendDenseElement(ScriptObject* object, const ScriptValue& value) {
    if (!reserveDense(object, uint64_t(object->denseCount) + 1)) return false;
    new (&object->denseValues[object->denseCount]) ScriptValue(value);
    ++object->denseCount;
    return true;
}

bool spliceDenseElements(ScriptObject* object, uint32_t index, uint32_t removeCount, const ScriptValue* values,
                         uint32_t count) {
    const uint32_t old = object->denseCount;
    if (count == 0 && index + removeCount == old) {
        // Cut at the end: one value at a time leaves the store, then goes.
        while (object->denseCount > index) {
            ScriptValue last = std::move(object->denseValues[object->denseCount - 1]);
            object->denseValues[--object->denseCount].~ScriptValue();
        }
        return true;
    }
    if (!reserveDense(object, uint64_t(old) - removeCount + count)) return false;
    ScriptValue* base = object->denseValues;
    // The dropped values leave the store before they are released, so that an object freed
    // with them meets the array as it will be.
    constexpr uint32_t kFewDropped = 8;
    alignas(ScriptValue) unsigned char few[kFewDropped * sizeof(ScriptValue)];
    ScriptValue* dropped = reinterpret_cast<ScriptValue*>(few);
    if (removeCount > kFewDropped) {
        dropped = static_cast<ScriptValue*>(std::malloc(removeCount * sizeof(ScriptValue)));
        if (!dropped) return false;
    }
    std::memcpy(static_cast<void*>(dropped), base + index, removeCount * sizeof(ScriptValue));
    const uint32_t tail = old - index - removeCount;
    std::memmove(static_cast<void*>(base + index + count), base + index + removeCount, tail * sizeof(ScriptValue));
    for (uint32_t i = 0; i < count; ++i) new (&base[index + i]) ScriptValue(values[i]);
    object->denseCount = old - removeCount + count;
    for (uint32_t i = 0; i < removeCount; ++i) dropped[i].~ScriptValue();
    if (removeCount > kFewDropped) std::free(dropped);
    return true;
}

PropertySlot* lookupOwnSlot(ScriptObject* object, NameAtom* name, bool exact) {
    if (object->denseValues && name->isArrayIndex() && static_cast<uint32_t>(name->index) < object->denseCount) {
        materializeElements(object);
    }
    // Index names are the same under both name rules.
    if (object->elements && name->isArrayIndex() && static_cast<uint32_t>(name->index) < object->elementCapacity) {
        return object->elements[name->index];
    }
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
    return accessAdmitted(engine, object) ? slot : nullptr;
}

PropertySlot* addSlot(ScriptEngine& engine, ScriptObject* object, NameAtom* name, uint16_t flags) {
    if (object->denseValues) materializeElements(object);  // dense elements stay the newest
    void* memory = takeSlotMemory();
    if (!memory) return nullptr;
    auto* slot = new (memory) PropertySlot();
    ++engine.layoutEpoch;
    slot->name = name;
    retainAtom(name);
    slot->flags = flags;
    slot->previous = object->lastProperty;
    if (object->lastProperty) object->lastProperty->next = slot;
    else object->firstProperty = slot;
    object->lastProperty = slot;
    ++object->slotCount;
    noteElement(object, slot);
    if (!object->buckets) {
        if (object->slotCount > kScanSlotLimit) rebuildIndex(object, kFirstBucketCount);
    } else if (!inElements(object, slot)) {
        insertInBucket(object, slot);
        if ((object->slotCount - object->elementCount) * 2 >= object->bucketMask + 1) {
            rebuildIndex(object, (object->bucketMask + 1) * 2);
        }
    }
    if (name->isArrayIndex()) return slot;  // not one of the special names
    const PlayerAtoms& names = engine.names;
    bool exact = engine.running.isCurrentMovieV7;
    if (namesEqual(name, names.proto, exact)) object->protoSlot = slot;
    else if (namesEqual(name, names.resolve, exact)) object->resolveSlot = slot;
    else if (namesEqual(name, names.length, exact)) object->lengthSlot = slot;
    return slot;
}

void removeSlot(ScriptObject* object, PropertySlot* slot) {
    ++object->engine->layoutEpoch;
    if (slot->previous) slot->previous->next = slot->next;
    else object->firstProperty = slot->next;
    if (slot->next) slot->next->previous = slot->previous;
    else object->lastProperty = slot->previous;
    if (inElements(object, slot)) {
        object->elements[slot->name->index] = nullptr;
        --object->elementCount;
    } else if (object->classKind == kClassArray && slot->name->isArrayIndex() && slot->name->index >= 0 &&
               object->strayElements > 0) {
        --object->strayElements;
    }
    if (object->buckets) {  // (a table slot is there too only if a rebuild ran out of memory)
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
    giveSlotMemory(slot);
    releaseAtom(name);
    engineDelete(accessor);
}

void clearSlots(ScriptObject* object) {
    ++object->engine->layoutEpoch;
    if (object->denseValues) {
        uint32_t count;
        ScriptValue* values = detachDenseValues(object, count);
        freeDenseValues(values, count);
    }
    PropertySlot* slot = object->firstProperty;
    object->firstProperty = object->lastProperty = nullptr;
    object->lookupCache = object->resolveSlot = object->lengthSlot = object->protoSlot = nullptr;
    object->slotCount = 0;
    std::free(object->buckets);
    object->buckets = nullptr;
    object->bucketMask = 0;
    std::free(object->elements);
    object->elements = nullptr;
    object->elementCapacity = 0;
    object->elementCount = 0;
    object->strayElements = 0;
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
