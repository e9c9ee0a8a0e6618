// Finding a run of 16-bit units in another, first from a position on or last at or before
// one. Long patterns are searched in linear time, so that huge strings cannot make a search
// take quadratic time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vexa {

constexpr size_t kNotFound = static_cast<size_t>(-1);

// The first position p >= from where the pattern occurs in the text; kNotFound when none.
// An empty pattern occurs at every position up to the text's length.
size_t findUnits(const uint16_t* text, size_t length, const uint16_t* pattern, size_t patternLength, size_t from);
// The last position p <= from where the pattern occurs; kNotFound when none.
size_t findLastUnits(const uint16_t* text, size_t length, const uint16_t* pattern, size_t patternLength, size_t from);

}  // namespace vexa
