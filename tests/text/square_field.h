// A field in a font of square glyphs, for the text suites: every character but the space
// is an em square, so widths and positions are exact multiples of the height.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "movie/tag_dispatch.h"
#include "movie_model/model_fixture.h"
#include "support/edit_text_writer.h"
#include "support/font_writer.h"
#include "text/edit_text.h"
#include "text/edit_text_layout.h"
#include "text/edit_text_record.h"

namespace vexa::test {

inline constexpr uint16_t kFontId = 1;
inline constexpr uint16_t kFieldId = 20;

// Square glyphs an em wide for letters, digits and signs, an empty one for space; at a
// height of 200 twips every character is 200 twips wide and a line 200 twips high.
inline Font2 squareFont() {
    Font2 font;
    font.id = kFontId;
    font.name = "Squares";
    font.wideCodes = true;
    font.ascent = 1024;
    font.descent = 0;
    for (char c : std::string("$%*-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) {
        font.glyphs.push_back({rectangleGlyph(0, -1024, 1024, 0), static_cast<uint16_t>(c), 1024});
    }
    font.glyphs.push_back({emptyGlyph(), ' ', 1024});
    std::sort(font.glyphs.begin(), font.glyphs.end(), [](const GlyphDef& a, const GlyphDef& b) { return a.code < b.code; });
    return font;
}

// A movie with the square font and one field character.
struct LoadedField {
    ModelPlayer player;
    EditText field;
    LoadedField(const EditTextDef& def, int version = 6) {
        MovieBuilder movie(version);
        movie.tag(kTagFont2Code, font2Body(squareFont()));
        movie.tag(kTagEditTextCode, editTextBody(def));
        movie.showFrame();
        load(player.rootMovie(), movie.build());
        const CharacterDef* character = findCharacter(player.rootMovie(), def.id);
        EXPECT_TRUE(character && character->kind == kindEditText);
        if (character) initEditText(field, *character);
    }
};

// A field in the square font, 200 twips high, with outlines, in a box chars wide.
inline EditTextDef squareField(const std::string& text, int32_t chars, uint16_t flags = 0) {
    EditTextDef def;
    def.id = kFieldId;
    def.bounds = Rect{0, chars * 200, 0, 1000};
    def.flags = static_cast<uint16_t>(flags | kEditUseOutlines);
    def.fontId = kFontId;
    def.text = text;
    return def;
}

// The text of each line.
inline std::vector<std::string> lineTexts(EditText& field) {
    layoutEditText(field);
    std::vector<std::string> texts;
    for (const TextLine& line : field.lines) {
        std::string text;
        for (int32_t i = line.start; i < line.start + line.count; ++i) {
            const uint16_t unit = field.units[static_cast<size_t>(i)];
            text += unit == 10 || unit == 13 ? '|' : static_cast<char>(unit);
        }
        texts.push_back(text);
    }
    return texts;
}

}  // namespace vexa::test
