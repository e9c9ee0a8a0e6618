// The characters of static text by glyph position, for text snapshots and selection.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vexa {

struct CharacterDef;

// The glyph entries of a static text character, over all its records.
int32_t staticTextGlyphCount(const CharacterDef& text);

struct ExtractedText {
    std::u16string text;
    bool complete = false;  // every glyph in the range gave a character
};

// The characters of glyph positions first..last (inclusive; clamped to the glyphs there
// are, last to at least first). The separator goes before each record that starts a new
// line (its y below the previous record's y plus its height) inside the range.
ExtractedText extractStaticText(const CharacterDef& text, int32_t first, int32_t last,
                                std::u16string_view separator = {});

}  // namespace vexa
