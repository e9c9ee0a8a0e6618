/*
 * Manages reference-counted string bodies whose 16-bit units are stored right after the header,
 * and which cache a narrow encoding and an interned atom. A body is made by allocateString, filled
 * by its caller, and completed by finishString. finishString cuts the text at the first zero unit,
 * sets the range flags, and turns an empty result into null, so null stands for the empty string
 * throughout. The narrow text is encoded on first request, by code page or UTF-8 according to the
 * legacy flag; freeString frees it with the body. Comparisons go unit by unit and refuse legacy
 * against non-legacy bodies unless both are ASCII.
 */
#include "script/values/script_string.h"

#include <cstdlib>
#include <cstring>

#include "script/values/name_atom.h"
#include "script/values/text_units.h"

namespace vexa {

ScriptString* allocateString(size_t capacity, bool legacy) {
    // Keeps (capacity + 1) × 2 bytes of units below 2^31; the extra unit holds the terminator.
    if (capacity >= 0x7FFFFFFFu / 2) return nullptr;
    auto* body = static_cast<ScriptString*>(std::malloc(sizeof(ScriptString) + (capacity + 1) * sizeof(uint16_t)));
    if (!body) return nullptr;
    body->refCount = 1;
    body->length = 0;
    body->narrowLength = 0;
    body->legacy = legacy ? 1 : 0;
    body->asciiOnly = 1;
    body->bytesOnly = 1;
    body->narrow = nullptr;
    body->atom = nullptr;
    return body;
}

// highest collects the OR of all units, which stays below 0x80 or 0x100 only if every unit does;
// units 0x41 and 0x100 give 0x141, clearing both flags.
ScriptString* finishString(ScriptString* body, size_t length) {
    if (!body) return nullptr;
    uint16_t* units = body->units();
    unsigned highest = 0;
    size_t n = 0;
    for (; n < length; ++n) {
        if (units[n] == 0) break;
        highest |= units[n];
    }
    if (n == 0) {
        std::free(body);
        return nullptr;
    }
    units[n] = 0;
    body->length = static_cast<uint32_t>(n);
    body->asciiOnly = highest < 0x80 ? 1 : 0;
    body->bytesOnly = highest < 0x100 ? 1 : 0;
    return body;
}

ScriptString* newStringFromNarrow(std::string_view text, bool legacy, const CodePage& page) {
    if (text.empty() || text[0] == 0) return nullptr;
    // Plain ASCII decodes the same either way and needs no decoder.
    size_t ascii = 0;
    while (ascii < text.size() && static_cast<unsigned char>(text[ascii]) - 1u < 0x7Fu) ++ascii;
    ScriptString* body = allocateString(text.size(), legacy);
    if (!body) return nullptr;
    uint16_t* units = body->units();
    size_t count;
    if (ascii == text.size()) {
        for (size_t i = 0; i < ascii; ++i) units[i] = static_cast<unsigned char>(text[i]);
        count = ascii;
    } else {
        count = legacy ? decodeCodePage(text, page, units) : decodeUtf8(text, units);
    }
    return finishString(body, count);
}

ScriptString* newStringFromUnits(const uint16_t* source, size_t count, bool legacy) {
    if (count == 0 || source[0] == 0) return nullptr;
    ScriptString* body = allocateString(count, legacy);
    if (!body) return nullptr;
    std::memcpy(body->units(), source, count * sizeof(uint16_t));
    return finishString(body, count);
}

void freeString(ScriptString* body) {
    std::free(body->narrow);
    releaseAtom(body->atom);
    std::free(body);
}

// Each unit gets two bytes of room for a code page or three for UTF-8. A null body or a failed
// allocation gives an empty view, and the failure caches nothing, so the next call tries again.
std::string_view narrowText(ScriptString* body) {
    if (!body) return {};
    if (!body->narrow) {
        size_t room = body->legacy ? 2 * body->length : 3 * body->length;
        char* narrow = static_cast<char*>(std::malloc(room + 1));
        if (!narrow) return {};
        size_t n = body->legacy ? encodeCodePage(body->units(), body->length, narrow)
                                : encodeUtf8(body->units(), body->length, narrow);
        narrow[n] = 0;
        body->narrow = narrow;
        body->narrowLength = static_cast<uint32_t>(n);
    }
    return std::string_view(body->narrow, body->narrowLength);
}

NameAtom* stringAtom(ScriptString* body, AtomTable& table) {
    if (!body) return nullptr;
    // The body keeps this reference and freeString releases it; callers borrow the atom.
    if (!body->atom) body->atom = internText(table, narrowText(body));
    return body->atom;
}

namespace {

// Bodies whose units may be compared at all.
bool comparable(const ScriptString* a, const ScriptString* b) {
    // Bodies of different legacy modes are compared only when both are ASCII.
    return a->legacy == b->legacy || (a->asciiOnly && b->asciiOnly);
}

}  // namespace

// Two nulls are equal, being the same empty string; bodies that are not comparable are unequal
// even when their units match.
bool stringsEqual(const ScriptString* a, const ScriptString* b) {
    if (a == b) return true;
    if (!a || !b) return false;  // one empty, one not
    if (!comparable(a, b) || a->length != b->length) return false;
    return std::memcmp(a->units(), b->units(), a->length * sizeof(uint16_t)) == 0;
}

// Null, the empty string, sorts before any other text; units compare by value, and a prefix sorts
// first, so "ab" comes before "abc".
StringOrder compareStrings(const ScriptString* a, const ScriptString* b) {
    if (a == b) return StringOrder::Equal;
    if (!a) return StringOrder::Less;
    if (!b) return StringOrder::Greater;
    if (!comparable(a, b)) return StringOrder::Unordered;
    uint32_t n = a->length < b->length ? a->length : b->length;
    const uint16_t* x = a->units();
    const uint16_t* y = b->units();
    for (uint32_t i = 0; i < n; ++i) {
        if (x[i] != y[i]) return x[i] < y[i] ? StringOrder::Less : StringOrder::Greater;
    }
    if (a->length == b->length) return StringOrder::Equal;
    return a->length < b->length ? StringOrder::Less : StringOrder::Greater;
}

}  // namespace vexa
