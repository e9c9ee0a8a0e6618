/*
 * Counts the glyph entries of a static text character and turns a range of them back into
 * characters through the fonts its records name. Both functions walk the records with a
 * TextRecordReader. Extraction counts the glyphs first to clamp the range, then reads the records
 * again. Whenever a record names a font, it looks that font up in the owning movie's dictionary
 * and maps glyph indexes to codes with it.
 */
#include "text/text_extraction.h"

#include "movie/character_dictionary.h"
#include "text/character_codes.h"
#include "text/font_character.h"
#include "text/text_records.h"

namespace vexa {

int32_t staticTextGlyphCount(const CharacterDef& text) {
    TextRecordReader records;
    if (!records.open(text)) return 0;
    int32_t count = 0;
    while (records.nextRecord()) {
        GlyphEntry glyph;
        while (records.nextGlyph(glyph)) ++count;
    }
    return count;
}

ExtractedText extractStaticText(const CharacterDef& text, int32_t first, int32_t last, std::u16string_view separator) {
    ExtractedText out;
    const int32_t count = staticTextGlyphCount(text);
    // With no glyphs the count is 0: first goes to -1 and then to 0, and last goes to -1 and then
    // up to first. The range is then position 0 alone, and complete stays false.
    if (first > count - 1) first = count - 1;
    if (first < 0) first = 0;
    if (last > count - 1) last = count - 1;
    if (last < first) last = first;

    TextRecordReader records;
    if (!records.open(text)) return out;
    FontView font;
    bool haveFont = false;
    int32_t position = 0;
    int32_t written = 0;
    bool firstRecord = true;
    int32_t previousY = 0;
    while (records.nextRecord() && position <= last) {
        const TextRecordState& state = records.state;
        if (state.fontChanged) {
            const CharacterDef* def = text.owner ? findCharacter(*text.owner, state.fontId) : nullptr;
            haveFont = def && readFont(*def, font);
        }
        // A record starts a new line only when its y lies more than its height below the previous
        // record's. For example, with a previous y of 200 and a height of 240, a y of 500 counts
        // and a y of 400 does not.
        const bool newLine = !firstRecord && state.y > previousY + state.height;
        firstRecord = false;
        previousY = state.y;
        if (newLine && !separator.empty() && position > first && position <= last) {
            out.text.append(separator);
        }
        std::string bytes;
        GlyphEntry glyph;
        while (records.nextGlyph(glyph)) {
            const int32_t at = position++;
            // The position advances even for skipped glyphs, so first and last count over the
            // whole text. A glyph with no font, or with an index past the code table, gives no
            // character and leaves written short.
            if (at < first || at > last || !haveFont) continue;
            if (static_cast<int64_t>(glyph.index) >= font.codeCount) continue;
            uint16_t code = codeOfGlyph(font, static_cast<int32_t>(glyph.index));
            if (font.wideCodes && !font.shiftJis) {
                out.text.push_back(static_cast<char16_t>(code));
                ++written;
            } else {
                appendCodeBytes(bytes, code);
            }
        }
        // A record's byte codes are converted together, so multi-byte sequences decode as one
        // string. Its written count comes from the converted length.
        if (!bytes.empty()) {
            std::u16string converted = codeBytesToUtf16(bytes, font.shiftJis);
            out.text.append(converted);
            written += static_cast<int32_t>(converted.size());
        }
    }
    out.complete = count > 0 && written == last - first + 1;
    return out;
}

}  // namespace vexa
