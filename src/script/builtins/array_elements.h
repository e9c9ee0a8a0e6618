// The elements of arrays as the Array methods read and write them: the length, the own
// elements by index (a hole, an index without an own element, reads as undefined), and
// writes that keep a dense array's elements in its dense store, so that they never become
// slots here. Other writes are the assignments and deletions a script would make.
#pragma once

#include <cstdint>

#include "base/pool_containers.h"
#include "script/native_call.h"
#include "script/values/script_value.h"

namespace vexa {

struct ScriptObject;

// Arrays that the methods build hold at most this many elements: the most a dense store
// holds.
constexpr uint32_t kMaxBuiltElements = 1u << 24;
// Indexes run below this (lengths are signed 32-bit numbers).
constexpr uint32_t kIndexLimit = 0x7FFFFFFF;

struct Element {
    uint32_t index;
    ScriptValue value;
};
using ElementList = PoolVector<Element>;

// The array `this` stands for; null when it is not an array (class kind 7).
ScriptObject* thisArray(NativeCall& call);
// The array's length; 0 for a negative one.
uint32_t arrayLength(const ScriptObject* array);

// The dense store may be edited in place: the array holds its elements there (or has
// none), and no watcher, clip, access rule or inherited setter could tell the difference.
bool denseEditable(ScriptEngine& engine, ScriptObject* array);

// The own elements below the length, by ascending index; getters of elements run. Throws
// when memory runs out.
void readElements(ScriptEngine& engine, ScriptObject* array, ElementList& out);
// One element; undefined for a hole.
ScriptValue readElement(ScriptEngine& engine, ScriptObject* array, uint32_t index);

// An assignment to an element (kept dense when it can be), the deletion of one, and the
// assignment of the length.
void writeElement(ScriptEngine& engine, ScriptObject* array, uint32_t index, const ScriptValue& value);
void removeElement(ScriptEngine& engine, ScriptObject* array, uint32_t index);
void writeLength(ScriptEngine& engine, ScriptObject* array, uint32_t length);

// The elements read as before become those of after (ascending indexes, taken from), then
// the length is written. A dense array given elements 0, 1, 2 ... stays dense.
void replaceElements(ScriptEngine& engine, ScriptObject* array, const ElementList& before, ElementList& after,
                     uint32_t length);

// A new array of the listed elements from index first on, re-indexed from 0, with that
// length; undefined when memory runs out.
ScriptValue newArrayOf(ScriptEngine& engine, const ElementList& elements, uint32_t first, uint32_t length);

}  // namespace vexa
