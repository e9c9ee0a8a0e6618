/*
 * Builds and edits the runtime state of text fields. A field is made lazily for a display node
 * from its character's record, which supplies flags, length limit, bounds, default character and
 * paragraph format, and the initial text as UTF-16 units. setText and replaceRange change the
 * units, keep the caret and selection anchor inside the text and mark the layout stale.
 * unitsFromText and textFromUnits convert between the movie's bytes and units according to its
 * version.
 */
#include "text/edit_text.h"

#include <algorithm>

#include "base/pool_objects.h"
#include "movie/character_dictionary.h"
#include "movie/display_object.h"
#include "movie/movie_stream.h"
#include "script/values/text_units.h"
#include "text/edit_text_record.h"

namespace vexa {

namespace {

// Installed as the node's release callback, so the field is freed through engineDelete to match
// engineNew.
void releaseField(void* field) { engineDelete(static_cast<EditText*>(field)); }

// The default format of a record: its font by id with the font's own name and style,
// its height and color.
void formatFromRecord(EditText& field, const EditTextRecord& record) {
    CharFormat& format = field.format;
    format.color = record.color;
    // Height and font apply only when the record has a font. A font id that does not resolve to a
    // readable font still sets the height but leaves the font fields as they were.
    if (record.flags & kEditHasFont) {
        format.height = record.height;
        const CharacterDef* font = field.owner ? findCharacter(*field.owner, record.fontId) : nullptr;
        FontView view;
        if (font && font->kind == kindFont && readFont(*font, view)) {
            format.fontId = record.fontId;
            format.fontName.assign(view.name);
            // HTML fields drop the font's own bold and italic.
            format.bold = view.bold && !(record.flags & kEditHtml);
            format.italic = view.italic && !(record.flags & kEditHtml);
        }
    }
    if (record.flags & kEditHasLayout) {
        ParaFormat& paragraph = field.paragraph;
        // An align value above justify falls back to left, and HTML fields keep their alignment;
        // margins, indent and leading are set in either case.
        if (!(record.flags & kEditHtml)) paragraph.align = record.align <= kAlignJustify ? record.align : kAlignLeft;
        paragraph.leftMargin = record.leftMargin;
        paragraph.rightMargin = record.rightMargin;
        paragraph.indent = record.indent;
        paragraph.leading = record.leading;
    }
}

int32_t clampIndex(int32_t index, size_t length) {
    return std::clamp<int32_t>(index, 0, static_cast<int32_t>(length));
}

}  // namespace

std::vector<uint16_t> unitsFromText(std::string_view text, int32_t version) {
    // Sized to the byte count, then cut to the count the decoder reports.
    std::vector<uint16_t> units(text.size());
    size_t count = version >= 6 ? decodeUtf8(text, units.data()) : decodeCodePage(text, systemCodePage(), units.data());
    units.resize(count);
    return units;
}

std::string textFromUnits(const std::vector<uint16_t>& units, int32_t version) {
    // Reserves three bytes per unit, then trims to the length the encoder wrote.
    std::string text(units.size() * 3, '\0');
    size_t count = version >= 6 ? encodeUtf8(units.data(), units.size(), text.data())
                                : encodeCodePage(units.data(), units.size(), text.data());
    text.resize(count);
    return text;
}

void initEditText(EditText& target, const CharacterDef& character) {
    EditTextRecord record;
    readEditTextRecord(character, record);
    EditText* field = &target;
    field->owner = character.owner;
    field->version = character.owner ? character.owner->version : 0;
    field->flags = record.flags;
    // Zero means no length limit, and replaceRange treats it that way.
    field->maxChars = (record.flags & kEditHasMaxLength) ? record.maxLength : 0;
    field->autoSize = (record.flags & kEditAutoSize) ? kAutoSizeLeft : kAutoSizeNone;
    field->variable.assign(record.variable);
    field->bounds = record.bounds;
    field->textArea = record.bounds;
    formatFromRecord(*field, record);
    // initialText keeps the record's text, while units starts as a copy of it and is the part that
    // editing changes.
    field->initialText = unitsFromText(record.initialText, field->version);
    field->units = field->initialText;
}

EditText* editTextOf(DisplayObject& node) {
    // The field is created once and cached on the node.
    if (node.editText) return static_cast<EditText*>(node.editText);
    const CharacterDef* def = node.character;
    if (!def || def->kind != kindEditText) return nullptr;
    auto* field = engineNew<EditText>();
    // A non-text character or a failed allocation gives null and leaves the node unchanged.
    if (!field) return nullptr;
    initEditText(*field, *def);
    node.editText = field;
    node.releaseEditText = releaseField;
    return field;
}

Rect editTextBounds(const DisplayObject& node) {
    // A created field's bounds take precedence over the definition's; with neither, the result is
    // an empty rect.
    if (node.editText) return static_cast<const EditText*>(node.editText)->bounds;
    return node.character ? node.character->bounds : Rect{};
}

void setText(EditText& field, std::vector<uint16_t> units) {
    field.units = std::move(units);
    // Caret and anchor are clamped so that they never point past the new text.
    field.caret = clampIndex(field.caret, field.units.size());
    field.selectionAnchor = clampIndex(field.selectionAnchor, field.units.size());
    field.layoutValid = false;
}

int32_t replaceRange(EditText& field, int32_t start, int32_t end, const std::vector<uint16_t>& units, bool fromUser) {
    start = clampIndex(start, field.units.size());
    end = clampIndex(end, field.units.size());
    // Both ends are clamped first, and a reversed range is then swapped, so any pair of indices is
    // accepted.
    if (end < start) std::swap(start, end);
    size_t count = units.size();
    if (fromUser && field.maxChars > 0) {
        const size_t kept = field.units.size() - static_cast<size_t>(end - start);
        // Only user input is limited. Room is maxChars minus the units kept outside the range,
        // never below zero: with maxChars 10, 8 units and 2 of them replaced, 6 are kept and room
        // is 4, so a 5-unit insert keeps 4.
        const size_t room = static_cast<size_t>(field.maxChars) > kept ? static_cast<size_t>(field.maxChars) - kept : 0;
        count = std::min(count, room);
    }
    field.units.erase(field.units.begin() + start, field.units.begin() + end);
    field.units.insert(field.units.begin() + start, units.begin(), units.begin() + static_cast<std::ptrdiff_t>(count));
    // Caret and anchor collapse to just after the inserted units, and the return value is how many
    // units were actually inserted.
    field.caret = field.selectionAnchor = start + static_cast<int32_t>(count);
    field.layoutValid = false;
    return static_cast<int32_t>(count);
}

}  // namespace vexa
