// Where a line may break between two characters, and where words end: the rule of
// version 6 and later movies (spaced scripts break at spaces and hyphens, other scripts
// anywhere but around opening, closing, prefix and postfix characters) and the older
// rule (after a space or a hyphen only).
#pragma once

#include <cstdint>

namespace vexa {

// True when a line may break between previous and next.
bool breakAllowed(uint16_t previous, uint16_t next, int32_t version);

// True when a word ends after character (followed by next): a line end, an allowed
// break, or a space or hyphen.
bool endsWord(uint16_t character, uint16_t next, int32_t version);

// Later: movies before version 6 with a double-byte font on a double-byte system code
// page use the four exclusions with the Shift-JIS sets.

}  // namespace vexa
