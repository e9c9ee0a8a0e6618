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
// The same truncated to a 32-bit integer (toInt32); 0 when it is missing.
int32_t integerArgument(NativeCall& call, uint32_t index);
// A position of slice and its kin: counted from the end when negative (floor 0), at most
// the length.
uint32_t clampedPosition(int32_t position, uint32_t length);
// An argument as a property name; null only when memory runs out.
AtomRef nameArgument(NativeCall& call, uint32_t index);
// Makes the result a string of narrow text.
void setStringResult(NativeCall& call, std::string_view text);

// The units of a string value (none for the empty string).
struct Units {
    const uint16_t* data;
    uint32_t length;
};
inline Units unitsOf(const ScriptValue& string) {
    const ScriptString* body = string.isString() ? string.stringBody() : nullptr;
    return body ? Units{body->units(), body->length} : Units{nullptr, 0};
}
// An argument as a string value whose units read right under the running code
// (toStringValue); the string of undefined when it is missing.
ScriptValue stringArgument(NativeCall& call, uint32_t index);
// A string value of the units, made by the running code; it ends at a zero unit.
ScriptValue unitsString(ScriptEngine& engine, const uint16_t* units, size_t count);
// The units [start, end) of a string value: the value itself when that is all of it.
ScriptValue unitRange(ScriptEngine& engine, const ScriptValue& string, uint32_t start, uint32_t end);
// The string in upper or lower case (a legacy string through its code page).
ScriptValue caseMapped(ScriptEngine& engine, const ScriptValue& string, bool upper);
// Order of two strings by unsigned units, a proper prefix first: negative, 0 or positive.
int compareUnits(const ScriptValue& a, const ScriptValue& b);

// Script that a native called has thrown or been stopped: the native stops its work.
bool scriptStopped(ScriptEngine& engine);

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
