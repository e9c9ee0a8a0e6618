// The shared body of a string value: 16-bit units (UTF-16, or system-code-page units for
// legacy strings), a lazily built narrow form and a lazily interned atom.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "script/values/code_page.h"

namespace vexa {

struct NameAtom;
struct AtomTable;

struct ScriptString {
    uint32_t refCount;
    uint32_t length;        // units before the terminating zero (never 0: the empty string has no body)
    uint32_t narrowLength;  // bytes of narrow, once built
    uint8_t legacy;         // made by code of a movie of version 5 or lower
    uint8_t asciiOnly;      // every unit is below 128
    uint8_t bytesOnly;      // every unit is below 256
    char* narrow;           // zero-terminated narrow form, or null until first asked for
    NameAtom* atom;         // the interned narrow form, or null until first asked for

    uint16_t* units() { return reinterpret_cast<uint16_t*>(this + 1); }
    const uint16_t* units() const { return reinterpret_cast<const uint16_t*>(this + 1); }
};

// A body with room for capacity units and refCount 1; the caller fills the units and
// calls finishString. Null when memory runs out.
ScriptString* allocateString(size_t capacity, bool legacy);
// Sets the length (cutting at the first zero unit) and the unit-range flags. Returns
// null (and frees the body) when nothing is left: the empty string has no body.
ScriptString* finishString(ScriptString* body, size_t length);

// Bodies from narrow text (UTF-8, or code-page bytes when legacy) and from units.
// Null stands for the empty string. New reference.
ScriptString* newStringFromNarrow(std::string_view text, bool legacy, const CodePage& page);
ScriptString* newStringFromUnits(const uint16_t* units, size_t count, bool legacy);

inline void retainString(ScriptString* body) {
    if (body) ++body->refCount;
}
void freeString(ScriptString* body);
inline void releaseString(ScriptString* body) {
    if (body && --body->refCount == 0) freeString(body);
}

// The narrow form: UTF-8 for ordinary strings, code-page bytes for legacy ones. Empty for
// null. Built once and kept with the body.
std::string_view narrowText(ScriptString* body);

// The interned atom of the narrow form, kept with the body; borrowed. Null for null.
NameAtom* stringAtom(ScriptString* body, AtomTable& table);

// Equality of two string bodies (null is the empty string): same body, or equal units
// when both are legacy, both are not, or both hold only units below 128.
bool stringsEqual(const ScriptString* a, const ScriptString* b);

enum class StringOrder { Less, Equal, Greater, Unordered };
// Order by unsigned units, a proper prefix first; the empty string first of all; legacy
// and non-legacy strings with units of 128 or above are unordered.
StringOrder compareStrings(const ScriptString* a, const ScriptString* b);

}  // namespace vexa
