// Array.prototype.sort and sortOn: a quicksort of the elements (each with its former
// index), with a compare function or by the flags CASEINSENSITIVE, DESCENDING, UNIQUESORT,
// RETURNINDEXEDARRAY and NUMERIC.
#pragma once

#include "script/native_call.h"

namespace vexa {

struct ScriptObject;

constexpr int32_t kSortCaseInsensitive = 1;
constexpr int32_t kSortDescending = 2;
constexpr int32_t kSortUnique = 4;
constexpr int32_t kSortReturnIndexedArray = 8;
constexpr int32_t kSortNumeric = 16;

// sort (compare function or flags, flags), or with onFields sortOn (field name or array of
// field names, flags), on the array: the array sorted in place, the array of former
// indexes in sorted order, or 0 when UNIQUESORT meets two equal elements. The elements are
// taken once at the start, so that a compare function that changes the array cannot upset
// the sort; when it throws or the script stops, the array stays as it was. Throws when
// memory runs out (the caller catches it).
ScriptValue sortArray(NativeCall& call, ScriptObject* array, bool onFields);

}  // namespace vexa
