// Interned names. Every property and variable name is a NameAtom, so names compare by
// pointer. A per-player AtomTable maps text to atoms, and canonical decimal integers
// (array indexes) also by their integer value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/counted_ref.h"

namespace vexa {

struct AtomTable;

struct NameAtom {
    // Bit 0: array-index flag; bits 1..31: reference count (each reference adds 2).
    uint32_t refCountAndFlag;
    int32_t index;            // valid when the array-index flag is set
    uint32_t hash;            // of the text
    uint32_t foldedHash;      // of the text with A-Z folded to a-z
    uint32_t length;          // bytes of text
    int8_t handlerEvent;      // clip event number when the name is a handler name ignoring case, else -1
    uint8_t handlerExact;     // ... and the text matches that handler name exactly
    uint8_t hasUpper;         // the text holds an A-Z
    uint8_t hasPathSeparator; // the text holds a ":", "." or "/" (a variable name with a path)
    int8_t clipProperty;      // the number of the clip property of exactly this text, else -1 (the player sets it)
    NameAtom* folded;         // the atom of the folded text (this when already folded); made on demand
    NameAtom* nextByText;     // hash chains of the table
    NameAtom* nextByIndex;
    AtomTable* table;

    const char* text() const { return reinterpret_cast<const char*>(this + 1); }
    std::string_view view() const { return std::string_view(text(), length); }
    bool isArrayIndex() const { return (refCountAndFlag & 1u) != 0; }
};

struct AtomTable {
    NameAtom** textBuckets = nullptr;
    uint32_t textMask = 0;
    uint32_t textCount = 0;
    NameAtom** indexBuckets = nullptr;
    uint32_t indexMask = 0;
    uint32_t indexCount = 0;

    AtomTable();
    ~AtomTable();  // frees whatever atoms are left
    AtomTable(const AtomTable&) = delete;
    AtomTable& operator=(const AtomTable&) = delete;
};

// The atom of a text, with a new reference (release it). Null only when memory runs out.
NameAtom* internText(AtomTable& table, std::string_view text);
// The atom of an integer: the integer table first, else its decimal text. New reference.
NameAtom* internIndex(AtomTable& table, int32_t index);

inline void retainAtom(NameAtom* atom) {
    if (atom) atom->refCountAndFlag += 2;
}
void freeAtom(NameAtom* atom);
inline void releaseAtom(NameAtom* atom) {
    if (atom && (atom->refCountAndFlag -= 2) < 2) freeAtom(atom);
}

// The case-folded atom (A-Z to a-z), made and linked on first use; borrowed.
NameAtom* makeFoldedAtom(NameAtom* atom);
inline NameAtom* foldedAtom(NameAtom* atom) { return atom->folded ? atom->folded : makeFoldedAtom(atom); }

// Name equality: by identity, or for code of movies before version 7 ignoring ASCII case.
inline bool namesEqual(NameAtom* a, NameAtom* b, bool exact) {
    return a == b || (!exact && foldedAtom(a) == foldedAtom(b));
}

// Holds one reference to an atom: AtomRef::adopt(internText(...)), AtomRef::retain(borrowed).
using AtomRef = CountedRef<NameAtom, retainAtom, releaseAtom>;

// The clip event handler names that handlerMask tracks, by event number (-1: none).
int clipHandlerEvent(std::string_view name, bool& exact);
// The method name of an event number (0 to 25), or null (17, and numbers outside).
const char* clipEventName(int event);

}  // namespace vexa
