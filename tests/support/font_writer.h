// Writes font and static text bodies: tagFont2 (with or without layout, narrow or wide
// tables), tagFont with tagFontInfo / tagFontInfo2, and tagText / tagText2 records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/geometry_types.h"

namespace vexa::test {

constexpr int kTagFontCode = 10;
constexpr int kTagTextCode = 11;
constexpr int kTagFontInfoCode = 13;
constexpr int kTagText2Code = 33;
constexpr int kTagFont2Code = 48;
constexpr int kTagFontInfo2Code = 62;

struct GlyphDef {
    std::vector<uint8_t> outline;  // shape records with their index widths
    uint16_t code = 0;
    int16_t advance = 0;           // em units
};

// A glyph outline: a rectangle of em units (y down) filled with fill style 1.
std::vector<uint8_t> rectangleGlyph(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// An outline without edges.
std::vector<uint8_t> emptyGlyph();

struct Font2 {
    uint16_t id = 1;
    std::string name = "Test";
    uint8_t flags = 0x80;          // the wide offset and wide code bits are set from the fields below
    uint8_t language = 1;
    std::vector<GlyphDef> glyphs;
    bool wideOffsets = false;
    bool wideCodes = false;
    int16_t ascent = 800;
    int16_t descent = 224;
    int16_t leading = 0;
};
std::vector<uint8_t> font2Body(const Font2& font);

// tagFont: id, offset table, outlines.
std::vector<uint8_t> font1Body(uint16_t id, const std::vector<std::vector<uint8_t>>& outlines);
// tagFontInfo (language unset) or tagFontInfo2: font id, name, flags, codes (u16 when
// flags bit 0).
std::vector<uint8_t> fontInfoBody(uint16_t fontId, const std::string& name, uint8_t flags,
                                  const std::vector<uint16_t>& codes, std::optional<uint8_t> language = std::nullopt);

struct TextRecord {
    std::optional<uint16_t> fontId = std::nullopt;
    std::optional<PackedRGBA> color = std::nullopt;
    std::optional<int16_t> x = std::nullopt;
    std::optional<int16_t> y = std::nullopt;
    uint16_t height = 0;           // written with the font
    std::vector<std::pair<uint32_t, int32_t>> glyphs;  // index, advance
};
struct StaticText {
    uint16_t id = 10;
    Rect bounds{0, 2000, 0, 2000};
    Matrix matrix;
    int glyphBits = 8;
    int advanceBits = 16;
    bool rgba = false;             // tagText2
    std::vector<TextRecord> records;
};
std::vector<uint8_t> textBody(const StaticText& text);

}  // namespace vexa::test
