// The fonts a movie defines, read the way the player reads them, for the tag listing
// of `vexa info`: name and glyph count of each font definition.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "movie/character_dictionary.h"

namespace vexa {

class MovieStream;

class FontSummary {
public:
    // Walks the main tag list once; a font information record names only a font
    // defined before it, and only the first record counts, as in the player.
    explicit FontSummary(const MovieStream& stream);

    // "font ID NAME glyphs N" (with a line end) for the font defined by the tag that
    // starts at the offset; empty when that tag defines no font (a repeated id).
    std::string lineFor(int32_t tagStart) const;

private:
    std::map<uint16_t, CharacterDef> fonts_;
    std::map<int32_t, uint16_t> idAtTag_;
};

}  // namespace vexa
