#include "script/builtins/unit_search.h"

#include <cstring>

#include "base/pool_containers.h"

namespace vexa {
namespace {

// Patterns up to this long are compared in place at each candidate position.
constexpr size_t kShortPattern = 8;

bool matchesAt(const uint16_t* text, const uint16_t* pattern, size_t patternLength) {
    return std::memcmp(text, pattern, patternLength * sizeof(uint16_t)) == 0;
}

// Knuth-Morris-Pratt over units read through at (text) and patternAt (pattern), so that
// the same code searches forwards and backwards. Gives the index in read order of the
// first match that starts at or after from, or kNotFound. Throws when memory runs out.
template <typename TextAt, typename PatternAt>
size_t linearSearch(TextAt at, size_t length, PatternAt patternAt, size_t patternLength, size_t from) {
    PoolVector<size_t> border(patternLength, 0);
    for (size_t i = 1, k = 0; i < patternLength; ++i) {
        while (k > 0 && patternAt(i) != patternAt(k)) k = border[k - 1];
        if (patternAt(i) == patternAt(k)) ++k;
        border[i] = k;
    }
    for (size_t i = from, k = 0; i < length; ++i) {
        while (k > 0 && at(i) != patternAt(k)) k = border[k - 1];
        if (at(i) == patternAt(k)) ++k;
        if (k == patternLength) return i + 1 - patternLength;
    }
    return kNotFound;
}

}  // namespace

size_t findUnits(const uint16_t* text, size_t length, const uint16_t* pattern, size_t patternLength, size_t from) {
    if (from > length || patternLength > length - from) return kNotFound;
    if (patternLength == 0) return from;
    size_t found = kNotFound;
    if (patternLength > kShortPattern && whileMemoryLasts([&] {
            found = linearSearch([text](size_t i) { return text[i]; }, length,
                                 [pattern](size_t i) { return pattern[i]; }, patternLength, from);
        })) {
        return found;
    }
    const uint16_t first = pattern[0];
    const size_t last = length - patternLength;
    for (size_t p = from; p <= last; ++p) {
        if (text[p] == first && matchesAt(text + p, pattern, patternLength)) return p;
    }
    return kNotFound;
}

size_t findLastUnits(const uint16_t* text, size_t length, const uint16_t* pattern, size_t patternLength,
                     size_t from) {
    if (patternLength > length) return kNotFound;
    size_t start = length - patternLength;
    if (from < start) start = from;
    if (patternLength == 0) return start;
    // Read backwards, the match that ends last before start + patternLength comes first.
    const size_t end = start + patternLength;
    size_t found = kNotFound;
    if (patternLength > kShortPattern && whileMemoryLasts([&] {
            found = linearSearch([text, end](size_t i) { return text[end - 1 - i]; }, end,
                                 [pattern, patternLength](size_t i) { return pattern[patternLength - 1 - i]; },
                                 patternLength, 0);
        })) {
        return found == kNotFound ? kNotFound : end - found - patternLength;
    }
    for (size_t p = start + 1; p-- > 0;) {
        if (text[p] == pattern[0] && matchesAt(text + p, pattern, patternLength)) return p;
    }
    return kNotFound;
}

}  // namespace vexa
