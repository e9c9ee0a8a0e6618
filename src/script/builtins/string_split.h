// String.prototype.split: the pieces of a string between the occurrences of a separator,
// as a new array, by the rules of the running code's version.
#pragma once

#include "script/native_call.h"

namespace vexa {

// split (separator, limit) on the string self; throws when memory runs out (the caller
// catches it).
ScriptValue splitString(NativeCall& call, const ScriptValue& self);

}  // namespace vexa
