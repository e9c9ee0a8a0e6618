// What the native dispatchers share: the object `this` stands for, arguments as numbers
// and names, the members of script lists, and string results.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/pool_containers.h"
#include "script/native_call.h"
#include "script/values/name_atom.h"

namespace vexa {

struct ScriptObject;

// The object `this` refers to (an object, or the clip of a movie-clip value); null otherwise.
ScriptObject* thisObject(NativeCall& call);
// An argument converted with toNumber; NaN when it is missing.
double numberArgument(NativeCall& call, uint32_t index);
// An argument as a property name; null only when memory runs out.
AtomRef nameArgument(NativeCall& call, uint32_t index);
// Makes the result a string of narrow text.
void setStringResult(NativeCall& call, std::string_view text);

// Lists that natives walk (the elements of apply's array, broadcast listeners) count at
// most this many elements, whatever their length member says.
constexpr uint32_t kMaxListLength = 1u << 20;
// A list's length member as a whole number from 0 to kMaxListLength.
uint32_t listLength(ScriptEngine& engine, ScriptObject* list);
// Element index of a list; undefined when absent.
ScriptValue listElement(ScriptEngine& engine, ScriptObject* list, uint32_t index);
// The elements of a list, in order, appended to out; false when memory ran out.
bool copyList(ScriptEngine& engine, ScriptObject* list, PoolVector<ScriptValue>& out);

}  // namespace vexa
