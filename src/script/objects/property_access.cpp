/*
 * Looks up, assigns and deletes named properties of script objects. findMember tries a plain own
 * slot, then walks the prototypes calling getters and asking the clip side, and last calls the
 * first __resolve function met. setMember lets the clip side take the name first, keeps an array's
 * length in step, lets an inherited setter take a new name, then runs the watcher and the slot's
 * own setter before storeIntoSlot writes the value and its bookkeeping. The walks stop at
 * kPrototypeWalkLimit or kSetterWalkLimit and most then set engine.abort.
 * prototypesWithoutAccessors caches its answer against layoutEpoch, which changed slot flags and
 * __proto__ stores bump.
 */
#include "script/objects/object_members.h"
#include "script/objects/property_table.h"
#include "script/objects/slot_calls.h"
#include "script/script_engine.h"
#include "script/values/conversions.h"
#include "script/values/number_text.h"
#include "script/values/string_values.h"

namespace vexa {
namespace {

// The mask handed to slotCallAllowed for getter and setter calls, so both are checked against the
// same two running bits.
constexpr uint16_t kAccessorRunning = kPropertyGetterRunning | kPropertySetterRunning;

// The handler event of a name, or -1 when it has none, or when exact is set and the name's
// handlerExact flag is clear.
int handlerEventOf(const NameAtom* name, bool exact) {
    if (name->handlerEvent < 0 || (exact && !name->handlerExact)) return -1;
    return name->handlerEvent;
}

// The value of a name on the prototypes of object (raw slot values), for watchers.
ScriptValue inheritedValue(ScriptEngine& engine, ScriptObject* object, NameAtom* name) {
    // Starts at the first prototype, because the object's own slot is the one being assigned;
    // unlike the other walks it stops silently at the limit.
    ScriptObject* proto = nextPrototype(engine, object);
    for (int step = 1; proto && step < kPrototypeWalkLimit; ++step) {
        PropertySlot* slot = findOwnSlot(engine, proto, name);
        if (slot && visibleToVersion(slot->flags, engine.running.codeVersion)) return slot->value;
        proto = nextPrototype(engine, proto);
    }
    return ScriptValue();
}

enum class InheritedSetter { None, Taken, Stopped };

// Looks through the prototypes that hold accessors for a setter of the name and calls it.
InheritedSetter takeByInheritedSetter(ScriptEngine& engine, ScriptObject* object, NameAtom* name,
                                      const ScriptValue& value) {
    const int version = engine.running.codeVersion;
    ScriptObject* proto = nextPrototype(engine, object);
    // step counts prototypes from 1, so the 256th prototype (step 256 > 255) stops the walk and
    // aborts.
    for (int step = 1; proto; ++step) {
        if (step > kSetterWalkLimit) {
            engine.abort = true;
            return InheritedSetter::Stopped;
        }
        // Only prototypes marked hasAccessors are searched, which keeps chains without accessors
        // cheap.
        if (proto->hasAccessors) {
            PropertySlot* slot = findOwnSlot(engine, proto, name);
            // A visible accessor slot whose setter is not already running takes the assignment
            // even when the setter is no function; the value then reaches no slot at all. A slot
            // that is running is passed over and the walk goes on.
            if (slot && slot->accessor && visibleToVersion(slot->flags, version) &&
                slotCallAllowed(slot, kAccessorRunning, version)) {
                if (isAccessorFunction(slot->accessor->setter)) {
                    ScriptValue argument = value;
                    ScriptValue ignored;
                    callForSlot(engine, proto, slot, kPropertySetterRunning, slot->accessor->setter, object, &argument,
                                1, ignored);
                }
                return InheritedSetter::Taken;
            }
        }
        proto = nextPrototype(engine, proto);
    }
    return InheritedSetter::None;
}

// Writes the length property of an array and its cached integer.
void writeArrayLength(ScriptEngine& engine, ScriptObject* array, int32_t length) {
    // lengthSlot caches the slot; without it the slot is looked up, and made hidden from
    // enumeration and protected from deletion when absent.
    PropertySlot* slot = array->lengthSlot;
    if (!slot) slot = lookupOwnSlot(array, engine.names.length, engine.running.isCurrentMovieV7);
    if (!slot) slot = addSlot(engine, array, engine.names.length, kPropertyNotEnumerated | kPropertyProtected);
    if (slot) slot->value.setNumber(length);
    // cachedLength changes even when no slot could be made.
    array->cachedLength = length;
}

// Drops the elements at or beyond a new length. Dense elements are cut off in place (an
// array with dense elements has no index slots).
void truncateArray(ScriptObject* array, int32_t length) {
    if (array->denseValues) {
        // A negative length keeps nothing. With 10 dense elements and length 4, keep is 4 and six
        // are spliced off; length 12 keeps all ten.
        const uint32_t keep = length < 0 ? 0 : static_cast<uint32_t>(length);
        if (keep >= array->denseCount || spliceDenseElements(array, keep, array->denseCount - keep, nullptr, 0)) return;
        materializeElements(array);  // (out of memory) the slots go one by one below
    }
    PropertySlot* slot = array->firstProperty;
    while (slot) {
        // next is read first because removeSlot unlinks the current slot.
        PropertySlot* next = slot->next;
        if (slot->name->isArrayIndex() && slot->name->index >= length) removeSlot(array, slot);
        slot = next;
    }
}

// Step one of an assignment to an array: keeps length in step with the elements. Returns
// true when the name is length itself, with the integer length to store in value.
bool adjustArrayLength(ScriptEngine& engine, ScriptObject* array, NameAtom* name, ScriptValue& value) {
    const bool exact = engine.running.isCurrentMovieV7;
    // Assigning length cuts the elements to toInt32 of the number: length = 2 on a five-element
    // array removes indices 2 to 4, and the slot stores the integer 2.
    if (namesEqual(name, engine.names.length, exact)) {
        int32_t length = toInt32(toNumber(engine, value));
        truncateArray(array, length);
        array->cachedLength = length;
        value = ScriptValue::number(length);
        return true;
    }
    int64_t index = 0;
    bool isIndex = false;
    if (name->isArrayIndex()) {
        index = name->index;
        isIndex = true;
    } else if (engine.running.codeVersion <= 6) {
        int32_t parsed = 0;
        isIndex = parseInteger(name->view(), 10, false, parsed);
        index = parsed;
    }
    // Writing index 7 on an array of length 3 sets length to 8; index 2^31 - 1 would give 2^31, so
    // the length caps at INT32_MAX.
    if (isIndex && index >= array->cachedLength) {
        int64_t length = index + 1;
        writeArrayLength(engine, array, length > INT32_MAX ? INT32_MAX : static_cast<int32_t>(length));
    }
    // false tells the caller the element itself still has to be stored.
    return false;
}

// Steps six to nine of an assignment: version flags, the store, handler bits, clip fields.
void storeIntoSlot(ScriptEngine& engine, ScriptObject* object, PropertySlot* slot, NameAtom* name,
                   const ScriptValue& value, uint32_t requestFlags) {
    const uint16_t oldFlags = slot->flags;
    // A store from version 5 code strips the slot's version 6 and 7 bits, keeping only those the
    // request itself carries.
    if (engine.running.codeVersion <= 5) {
        slot->flags &= static_cast<uint16_t>(~((kPropertyVersion6 | kPropertyVersion7) & ~requestFlags));
    }
    slot->value = value;
    slot->flags &= static_cast<uint16_t>(~kPropertyHiddenFrom6);
    // A changed flag set or a new __proto__ value changes what the prototype walks see, so
    // layoutEpoch is bumped and the cached plain-chain answer goes stale.
    if (slot->flags != oldFlags || slot == object->protoSlot) ++engine.layoutEpoch;
    // The mask bit records the event for the object; deleteMember clears it again.
    if (name->handlerEvent >= 0) {
        int event = handlerEventOf(name, engine.running.isCurrentMovieV7);
        if (event >= 0) object->handlerMask |= 1u << event;
    }
    // The clip side is told after the store, so it sees the new value.
    if (object->clip && engine.clips) engine.clips->variableChanged(engine, object, name);
}

Watcher* findWatcher(ScriptObject* object, NameAtom* name, bool exact) {
    if (!object->watchTable) return nullptr;
    for (Watcher& watcher : *object->watchTable) {
        if (namesEqual(watcher.name, name, exact)) return &watcher;
    }
    return nullptr;
}

// Steps four to nine when the object has watchers or the slot an accessor.
void assignWithCalls(ScriptEngine& engine, ScriptObject* object, PropertySlot* slot, NameAtom* name,
                     const ScriptValue& value, uint32_t requestFlags, bool madeNow) {
    const int version = engine.running.codeVersion;
    // The pin and holdSlot keep object and slot alive while watcher and setter code runs, since
    // that code may delete the property; dropSlot lets the slot go at the end.
    ObjectPin pin = ObjectPin::retain(object);
    holdSlot(slot);
    ScriptValue incoming = value;
    Watcher* watcher = findWatcher(object, name, engine.running.isCurrentMovieV7);
    if (watcher && slotCallAllowed(slot, kPropertyWatcherRunning, version)) {
        // Callback and user data are copied because the call may remove the watcher or grow the
        // vector it lives in.
        ScriptValue callback = watcher->callback;
        ScriptValue userData = watcher->userData;
        if (referencedObject(engine, callback)) {
            ScriptValue oldValue = slot->value;
            // For a slot just made, the watcher's old value is what the prototypes hold rather
            // than undefined.
            if (madeNow && oldValue.isUndefined()) oldValue = inheritedValue(engine, object, name);
            // Watcher arguments: the name as a string, the old value, the new value, the user
            // data.
            ScriptValue args[4] = {makeStringFromAtom(engine, name), oldValue, incoming, userData};
            ScriptValue result;
            // When the call succeeds its result replaces the value to store, so a watcher can
            // rewrite the assignment.
            if (callForSlot(engine, object, slot, kPropertyWatcherRunning, callback, object, args, 4, result)) {
                incoming = result;
            }
        }
    }
    // The setter sees the value as the watcher left it; its result is ignored and the value is
    // still stored into the slot afterwards.
    if (!slot->detached && slot->accessor && isAccessorFunction(slot->accessor->setter) &&
        slotCallAllowed(slot, kAccessorRunning, version)) {
        ScriptValue argument = incoming;
        ScriptValue ignored;
        callForSlot(engine, object, slot, kPropertySetterRunning, slot->accessor->setter, object, &argument, 1,
                    ignored);
    }
    // A slot deleted meanwhile takes no value.
    if (!slot->detached) storeIntoSlot(engine, object, slot, name, incoming, requestFlags);
    dropSlot(slot);
}

}  // namespace

ScriptObject* nextPrototype(ScriptEngine& engine, ScriptObject* object) {
    PropertySlot* slot = object->protoSlot;
    // A missing __proto__ slot, one hidden from the running version or one holding no object ends
    // the chain.
    if (!slot || !slot->value.isObject() || !visibleToVersion(slot->flags, engine.running.codeVersion)) return nullptr;
    return slot->value.asObject();
}

bool findMember(ScriptEngine& engine, ScriptObject* target, NameAtom* name, bool useResolve, ScriptValue& out) {
    if (!target || !name) return false;
    const int version = engine.running.codeVersion;
    // The common case first: a plain own property.
    PropertySlot* slot = findOwnSlot(engine, target, name);
    // A plain visible own slot answers at once; an own accessor slot falls through so that its
    // getter runs in the loop.
    if (slot && !slot->accessor && visibleToVersion(slot->flags, version)) {
        out = slot->value;
        return true;
    }
    ScriptObject* object = target;
    ScriptValue resolver;
    bool haveResolver = false;
    for (int step = 0;; ++step) {
        if (step >= kPrototypeWalkLimit) {
            engine.abort = true;
            return false;
        }
        // Step 0 reuses the own slot already found.
        if (step > 0) slot = findOwnSlot(engine, object, name);
        if (slot && visibleToVersion(slot->flags, version)) {
            // When the getter is no function, is already running or its call fails, the raw slot
            // value is returned instead.
            if (slot->accessor && isAccessorFunction(slot->accessor->getter) &&
                slotCallAllowed(slot, kAccessorRunning, version)) {
                ScriptValue result;
                if (callForSlot(engine, object, slot, kPropertyGetterRunning, slot->accessor->getter, target, nullptr, 0,
                                result)) {
                    out = result;
                    return true;
                }
            }
            out = slot->value;
            return true;
        }
        if (object->clip && engine.clips) {
            ScriptValue clipValue;
            if (engine.clips->getClipMember(engine, object, name, clipValue)) {
                out = clipValue;
                return true;
            }
        }
        // Only the first __resolve met, the one nearest the target, is kept; it is called only
        // after the whole chain misses.
        if (useResolve && !haveResolver && object->resolveSlot) {
            resolver = object->resolveSlot->value;
            haveResolver = true;
        }
        ScriptObject* next = nextPrototype(engine, object);
        // A clip object with no prototype may get one attached now, and the walk goes on into it.
        if (!next && object->clip && engine.clips && engine.clips->attachClipPrototype(engine, object)) {
            next = nextPrototype(engine, object);
        }
        if (!next) break;
        object = next;
    }
    // The resolver gets the name as a string, and whatever it returns counts as found, undefined
    // included.
    if (haveResolver && referencedObject(engine, resolver) && engine.caller) {
        ScriptValue argument = makeStringFromAtom(engine, name);
        // target is pinned for the call, which may drop every other reference to it.
        ObjectPin pin = ObjectPin::retain(target);
        out = engine.caller->callFunction(engine, target, resolver, &argument, 1);
        return true;
    }
    return false;
}

ScriptValue getMember(ScriptEngine& engine, ScriptObject* target, NameAtom* name, bool useResolve) {
    ScriptValue value;
    findMember(engine, target, name, useResolve, value);
    return value;
}

void setMember(ScriptEngine& engine, ScriptObject* object, NameAtom* name, const ScriptValue& value, uint32_t flags) {
    if (!object || !name) return;
    // A clip property name writes the property, never a slot.
    if (object->clip && engine.clips && engine.clips->setClipMember(engine, object, name, value)) return;
    // The common case first: a plain, writable own property of an ordinary object.
    if (object->classKind != kClassArray && !object->watchTable && engine.running.codeVersion > 5) {
        // The fast way serves non-arrays without watchers in version 6 and up code: an own slot
        // with no accessor that is not read-only is stored straight away. Arrays always take the
        // long way so that length stays in step.
        PropertySlot* own = findOwnSlot(engine, object, name);
        if (own && !own->accessor && !(own->flags & kPropertyReadOnly)) {
            storeIntoSlot(engine, object, own, name, value, flags);
            return;
        }
    }
    // incoming points at value, or at the integer length when length itself was assigned.
    const ScriptValue* incoming = &value;
    ScriptValue lengthValue;
    if (object->classKind == kClassArray) {
        lengthValue = value;
        if (adjustArrayLength(engine, object, name, lengthValue)) incoming = &lengthValue;
    }
    PropertySlot* slot = findOwnSlot(engine, object, name);
    bool madeNow = false;
    if (!slot) {
        // A new name first goes to an inherited setter; when one takes it, or the walk aborts, no
        // own slot is made.
        if (!(flags & kPropertyNoInheritedSetter)) {
            if (takeByInheritedSetter(engine, object, name, *incoming) != InheritedSetter::None) return;
        }
        // The request flags are stripped before they become the new slot's flags.
        slot = addSlot(engine, object, name,
                       static_cast<uint16_t>(flags & ~(kPropertyForceWrite | kPropertyNoInheritedSetter)));
        if (!slot) return;  // out of memory: the assignment is dropped
        madeNow = true;
    } else if ((slot->flags & kPropertyReadOnly) && !(flags & kPropertyForceWrite)) {
        // A read-only slot ignores the assignment unless kPropertyForceWrite is asked for.
        return;
    }
    // A slot made just now has no accessor, so only watchers send it down the calling path.
    if (object->watchTable || slot->accessor) {
        assignWithCalls(engine, object, slot, name, *incoming, flags, madeNow);
        return;
    }
    storeIntoSlot(engine, object, slot, name, *incoming, flags);
}

bool prototypesWithoutAccessors(ScriptEngine& engine, ScriptObject* object) {
    ScriptObject* first = nextPrototype(engine, object);
    const int version = engine.running.codeVersion;
    // The cache holds one first prototype and stays good only while layoutEpoch and the code
    // version are unchanged; arrays sharing that prototype then skip the walk.
    if (first == engine.plainChain && engine.plainChainEpoch == engine.layoutEpoch &&
        engine.plainChainVersion == version) {
        return true;
    }
    ScriptObject* proto = first;
    for (int step = 1; proto; ++step) {
        // Reaching the setter walk limit answers false without aborting, so the caller takes the
        // general way.
        if (step > kSetterWalkLimit || proto->hasAccessors) return false;
        proto = nextPrototype(engine, proto);
    }
    engine.plainChain = first;
    engine.plainChainEpoch = engine.layoutEpoch;
    engine.plainChainVersion = version;
    return true;
}

bool addArrayElement(ScriptEngine& engine, ScriptObject* array, uint32_t index, const ScriptValue& value) {
    if (array->classKind != kClassArray || array->watchTable || array->clip || engine.running.codeVersion <= 5 ||
        index > static_cast<uint32_t>(INT32_MAX)) {
        return false;
    }
    // length is index + 1, except at 2^31 - 1 where it stays INT32_MAX to avoid overflow.
    const int32_t length = index == static_cast<uint32_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(index) + 1;
    // An array without index slots, appended to at its length, keeps its elements dense.
    const bool dense = !engine.severalDomains && !array->elements && array->strayElements == 0 &&
                       index == array->denseCount && array->cachedLength == static_cast<int32_t>(index);
    AtomRef name;
    if (dense) {
        if (!prototypesWithoutAccessors(engine, array)) return false;
        // Length is written first, and stays written even when the append fails and the element
        // becomes a slot.
        writeArrayLength(engine, array, length);
        // (A length slot made just now gave the dense elements slots: then a slot it is.)
        if (array->denseCount == index && appendDenseElement(array, value)) return true;
        // A failed append falls through to storing the element as an index slot below.
        name = AtomRef::adopt(internIndex(engine.atoms, static_cast<int32_t>(index)));
    } else {
        name = AtomRef::adopt(internIndex(engine.atoms, static_cast<int32_t>(index)));
        if (!name.get()) return false;
        // While no index slot lives outside the element table, the table tells that the index is new.
        const bool absent = !engine.severalDomains && array->elements && array->strayElements == 0 &&
                            (index >= array->elementCapacity || !array->elements[index]);
        // When the table cannot prove the index new, an existing slot sends the caller to the
        // general way.
        if (!absent && findOwnSlot(engine, array, name)) return false;
        // The same steps as setMember takes, minus the ones these conditions rule out.
        if (!prototypesWithoutAccessors(engine, array)) return false;
        // Length grows only when the index reaches it: index 2 on an array of length 5 leaves 5.
        if (static_cast<int32_t>(index) >= array->cachedLength) writeArrayLength(engine, array, length);
    }
    // A new slot has no flags to clear, and index names are no handler names.
    PropertySlot* slot = name.get() ? addSlot(engine, array, name, 0) : nullptr;
    if (slot) slot->value = value;
    return true;
}

bool deleteMember(ScriptEngine& engine, ScriptObject* object, NameAtom* name) {
    if (!object || !name) return false;
    PropertySlot* slot = findOwnSlot(engine, object, name);
    // Slots hidden from the running version or protected, such as an array's length slot, are not
    // deleted.
    if (!slot || !visibleToVersion(slot->flags, engine.running.codeVersion) || (slot->flags & kPropertyProtected)) {
        return false;
    }
    // The name is retained before removeSlot so it can still be used for the handler bit and the
    // clip notice.
    AtomRef slotName = AtomRef::retain(slot->name);
    removeSlot(object, slot);
    // Matching is inexact here, so any name with a handler event clears its bit.
    int event = handlerEventOf(slotName, false);
    if (event >= 0) object->handlerMask &= ~(1u << event);
    if (object->clip && engine.clips) engine.clips->variableChanged(engine, object, slotName);
    return true;
}

}  // namespace vexa
