/*
 * Decodes an edit text character's record into an EditTextRecord: a flags word, then each optional
 * part in the fixed order its flag announces, then the variable name and, when flagged, the
 * initial text, both as views into the character's bytes.
 */
#include "text/edit_text_record.h"

#include "base/tag_reader.h"
#include "movie/character_dictionary.h"

namespace vexa {

bool readEditTextRecord(const CharacterDef& field, EditTextRecord& out) {
    // Reset first, so parts the flags leave out keep their defaults.
    out = EditTextRecord{};
    out.bounds = field.bounds;
    const uint8_t* bytes = field.bytes();
    if (!bytes) return false;
    // The reader yields zeros past the record, so a part cut short reads as absent values.
    TagReader reader(bytes, field.data.length);
    out.flags = reader.readU16();
    if (out.flags & kEditHasFont) {
        out.fontId = reader.readU16();
        out.height = reader.readU16();
    }
    if (out.flags & kEditHasTextColor) out.color = reader.readPackedRGBA();
    if (out.flags & kEditHasMaxLength) out.maxLength = reader.readU16();
    if (out.flags & kEditHasLayout) {
        out.align = reader.readU8();
        out.leftMargin = reader.readU16();
        out.rightMargin = reader.readU16();
        out.indent = reader.readU16();
        out.leading = reader.readS16();
    }
    out.variable = reader.stringInPlace();
    if (out.flags & kEditHasText) out.initialText = reader.stringInPlace();
    // A border always turns on background drawing.
    if (out.flags & kEditBorder) out.flags |= kEditDrawBackground;
    return true;
}

}  // namespace vexa
