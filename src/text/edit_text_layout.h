// Edit text layout: the font a field measures and draws with, line breaking with word
// wrap, line metrics, alignment, margins and indent, auto size and the scroll limits.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "text/edit_text.h"
#include "text/text_renderer.h"

namespace vexa {

// The renderer of a field's format: the embedded outlines when the field uses them and
// its font has them, else the system family of the font's name, else the default device
// font. No renderer when not even that is installed (the text then has no width).
struct FieldFont {
    EmbeddedTextRenderer embedded;
    DeviceTextRenderer device;
    TextRenderer* renderer = nullptr;
    FontView view;
    bool outlines = false;
    int32_t version = 0;
    bool password = false;
    std::unordered_map<uint16_t, int32_t> widths;
};

bool selectFieldFont(FieldFont& font, const EditText& field);
// The unit as drawn: "*" for every unit of a password field.
uint16_t shownUnit(const FieldFont& font, uint16_t unit);
// Width (twips) of one unit; line ends and tabs have none of their own.
int32_t unitWidth(FieldFont& font, uint16_t unit);
// The advance of a tab at x (twips from the line start): to the next multiple of four
// average character widths.
int32_t tabAdvance(const FieldFont& font, int32_t x);

// Width (twips) of units [start, end) of a line that starts at start, tabs included.
int32_t runWidth(FieldFont& font, const std::vector<uint16_t>& units, int32_t start, int32_t end);

inline bool isLineEnd(uint16_t unit) { return unit == 13 || unit == 10; }

// Lays the field out again when its text, format or area changed; auto size moves its
// bounds and text area afterwards.
void layoutEditText(EditText& field);
// The largest first visible line.
int32_t maxScroll(const EditText& field);
// The largest horizontal scroll (twips): how far the widest line reaches past the text
// area less its margins.
int32_t maxHScroll(const EditText& field);
// The last line shown from the first visible line on (at least the first).
int32_t bottomLine(const EditText& field);

}  // namespace vexa
