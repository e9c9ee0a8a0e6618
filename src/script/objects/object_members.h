// Property operations of script objects: lookup through the prototype chain with getters,
// clip names and __resolve; assignment with arrays' length, inherited setters, watchers
// and the version flags; deletion, enumeration, accessors, watchers and flag changes.
#pragma once

#include <cstdint>
#include <vector>

#include "script/objects/script_object.h"
#include "script/values/script_value.h"

namespace vexa {

struct ScriptEngine;

// Prototype walks stop here and set the engine's abort flag.
constexpr int kPrototypeWalkLimit = 256;
constexpr int kSetterWalkLimit = 255;
// Version 7 code may nest accessor and watcher calls on one slot while fewer than this
// many are in progress.
constexpr int kAccessorDepthLimit = 63;

// The object's prototype: its visible __proto__ slot when that holds an object.
ScriptObject* nextPrototype(ScriptEngine& engine, ScriptObject* object);

// The value of a name on the object or its prototypes; undefined when absent.
ScriptValue getMember(ScriptEngine& engine, ScriptObject* object, NameAtom* name, bool useResolve);
// The same lookup, telling whether the name was found (a property holding undefined is
// found; so is a name answered by the clip side or by __resolve).
bool findMember(ScriptEngine& engine, ScriptObject* object, NameAtom* name, bool useResolve, ScriptValue& out);

// Assigns a name on the object. flags are those of a new slot and may carry the request
// flags kPropertyForceWrite and kPropertyNoInheritedSetter.
void setMember(ScriptEngine& engine, ScriptObject* object, NameAtom* name, const ScriptValue& value,
               uint32_t flags = 0);

// No prototype of the object has accessors, within the setter walk's limit: no inherited
// setter can take a new property.
bool prototypesWithoutAccessors(ScriptEngine& engine, ScriptObject* object);

// setMember for a new element of an array: an index (up to 2^31 - 1) with no element yet,
// on an array without watchers or clip, no accessors on its prototypes, code of version 6
// and up. Adds the element (length follows) and returns true; false when the general way
// must run.
bool addArrayElement(ScriptEngine& engine, ScriptObject* array, uint32_t index, const ScriptValue& value);

// Deletes a visible, unprotected own property; false when there is none to delete.
bool deleteMember(ScriptEngine& engine, ScriptObject* object, NameAtom* name);

// The names a for-in loop pushes, in push order: the object's own enumerable names from
// oldest to newest, then each prototype's, each name once.
void enumerate(ScriptEngine& engine, ScriptObject* object, std::vector<ScriptValue>& names);

// Makes name an accessor property (the engine side of addProperty).
bool addAccessor(ScriptEngine& engine, ScriptObject* object, NameAtom* name, const ScriptValue& getter,
                 const ScriptValue& setter);

// Installs (or replaces) the watcher of a name; removes it. False when nothing changed.
bool watch(ScriptEngine& engine, ScriptObject* object, NameAtom* name, const ScriptValue& callback,
           const ScriptValue& userData);
bool unwatch(ScriptEngine& engine, ScriptObject* object, NameAtom* name);

// flags = set | (flags & ~clear) on every own slot (names null) or on the slots named in a
// comma-separated string. Only the low 16 bits count, and the engine's own bits stay.
void setPropertyFlags(ScriptEngine& engine, ScriptObject* object, const ScriptValue& names, uint32_t set,
                      uint32_t clear);

}  // namespace vexa
