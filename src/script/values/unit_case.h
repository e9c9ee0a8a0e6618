// Upper and lower case of 16-bit string units: units below 128 by the ASCII table, the
// others by the simple case mappings of Unicode (tools/case_tables.py makes the table).
// Units of legacy strings are code-page characters: a single-byte one changes case
// through the Unicode character it stands for, when the code page has the result.
#pragma once

#include <cstdint>

#include "script/values/code_page.h"

namespace vexa {

uint16_t upperCaseUnit(uint16_t unit);
uint16_t lowerCaseUnit(uint16_t unit);

// The same for a unit of a legacy string in the code page; double-byte characters keep
// their case.
uint16_t upperCaseLegacyUnit(uint16_t unit, const CodePage& page);
uint16_t lowerCaseLegacyUnit(uint16_t unit, const CodePage& page);

}  // namespace vexa
