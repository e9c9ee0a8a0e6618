// The character codes of font code tables as UTF-16: codes of Shift-JIS fonts are
// Shift-JIS (a code above 255 is its high byte, then its low byte); other wide codes are
// UTF-16 already, other byte codes are in the system code page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vexa {

// Code-page bytes to UTF-16 units (code page 932 when shiftJis).
std::u16string codeBytesToUtf16(std::string_view bytes, bool shiftJis);
// Appends the bytes of one byte code.
void appendCodeBytes(std::string& bytes, uint16_t code);
// The UTF-16 unit of one code.
uint16_t unicodeOfCode(uint16_t code, bool wideCodes, bool shiftJis);

}  // namespace vexa
