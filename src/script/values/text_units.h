// Narrow text to 16-bit string units and back. Script text is UTF-8 for movies of
// version 6 and higher and system-code-page bytes for older ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "script/values/code_page.h"

namespace vexa {

// The length of the UTF-8 sequence a byte leads: 00-BF 1, C0-DF 2, E0-EF 3, F0-F7 4,
// F8-FB 5, FC-FF 6.
size_t utf8SequenceLength(unsigned char lead);

// UTF-8 to units. The sequence length comes from the lead byte (00-BF: 1, C0-DF: 2,
// E0-EF: 3, F0-F7: 4, F8-FB: 5, FC-FF: 6); only 1- to 3-byte sequences give a unit, a
// stray continuation byte is a unit of its own, and a sequence cut off by the end of the
// text is dropped. Decoding stops at a zero byte. out needs room for text.size() units;
// returns the count written.
size_t decodeUtf8(std::string_view text, uint16_t* out);

// Code-page bytes to legacy units: a lead byte and its trail byte make one unit
// lead x 256 + trail, every other byte is a unit. Stops at a zero byte. out needs room
// for text.size() units.
size_t decodeCodePage(std::string_view text, const CodePage& page, uint16_t* out);

// Units to UTF-8 (1, 2 or 3 bytes each, surrogates written one by one). out needs room
// for 3 bytes per unit; returns the bytes written.
size_t encodeUtf8(const uint16_t* units, size_t count, char* out);

// Legacy units to code-page bytes: a unit above 255 is written as its two bytes, high
// byte first. out needs room for 2 bytes per unit.
size_t encodeCodePage(const uint16_t* units, size_t count, char* out);

// The number of characters in UTF-8 text by the lead-byte rule above (every sequence,
// whether it yields a unit or not, counts as one character).
size_t utf8CharacterCount(std::string_view text);

}  // namespace vexa
