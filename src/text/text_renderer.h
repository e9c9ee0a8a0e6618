// Text renderers: the family that measures and draws glyphs of one font at one height.
// The embedded renderer draws the font character's own outlines; the device renderer
// draws the characters of the font's code table with a system family. Both fill their
// outlines with the rasterizer, with the same antialiasing as shapes.
#pragma once

#include <array>
#include <cstdint>

#include "render/shape_parser.h"
#include "text/font_character.h"

namespace vexa {

struct SystemFace;

// One glyph of the current font placed on the device: what its outline is (the system
// face and character, or the embedded outline bytes) and the matrix from its outline
// units to device sub-pixels.
struct PlacedGlyph {
    Matrix matrix;
    SystemFace* face = nullptr;  // system glyphs: the face that has the character
    uint32_t character = 0;
    ShapeSource outline;         // embedded glyphs: the outline bytes
};

// Where glyph outlines go: the instance's edges, with its sampling factor, device bounds
// and, for a mask layer, its mask paint (params.matrix is set per glyph).
struct GlyphTarget {
    RenderPools* pools = nullptr;
    ShapeEdges* out = nullptr;
    ShapeBuildParams params;
};

class TextRenderer {
public:
    virtual ~TextRenderer() = default;
    // Selects a font at a height (twips); false when this renderer cannot draw it.
    virtual bool selectFont(const FontView& font, int32_t height) = 0;
    virtual int32_t ascent() const = 0;
    virtual int32_t descent() const = 0;
    int32_t averageWidth() const { return (ascent() + descent()) / 2; }
    // Width (twips) of character codes in the current font; unknown codes add nothing.
    virtual int32_t measure(const uint16_t* codes, int32_t count) = 0;
    // Places a glyph of the current font with its origin at (x, y) of the text space that
    // textToDevice maps to device sub-pixels; false when the glyph draws nothing.
    virtual bool placeGlyph(int32_t glyphIndex, int32_t x, int32_t y, const Matrix& textToDevice,
                            PlacedGlyph& placed) = 0;
    // Adds the outline of a placed glyph.
    virtual void glyphEdges(GlyphTarget& target, const PlacedGlyph& placed, Paint* paint) = 0;
    // Both of the above.
    void drawGlyph(GlyphTarget& target, int32_t glyphIndex, int32_t x, int32_t y, const Matrix& textToDevice,
                   Paint* paint) {
        PlacedGlyph placed;
        if (placeGlyph(glyphIndex, x, y, textToDevice, placed)) glyphEdges(target, placed, paint);
    }

protected:
    FontView font_;
    int32_t height_ = 0;
};

class EmbeddedTextRenderer final : public TextRenderer {
public:
    bool selectFont(const FontView& font, int32_t height) override;
    int32_t ascent() const override;
    int32_t descent() const override;
    int32_t measure(const uint16_t* codes, int32_t count) override;
    bool placeGlyph(int32_t glyphIndex, int32_t x, int32_t y, const Matrix& textToDevice,
                    PlacedGlyph& placed) override;
    void glyphEdges(GlyphTarget& target, const PlacedGlyph& placed, Paint* paint) override;
};

class DeviceTextRenderer final : public TextRenderer {
public:
    bool selectFont(const FontView& font, int32_t height) override;
    int32_t ascent() const override;
    int32_t descent() const override;
    int32_t measure(const uint16_t* codes, int32_t count) override;
    bool placeGlyph(int32_t glyphIndex, int32_t x, int32_t y, const Matrix& textToDevice,
                    PlacedGlyph& placed) override;
    void glyphEdges(GlyphTarget& target, const PlacedGlyph& placed, Paint* paint) override;
    // Places one character of the selected family (or of the face that stands in for it).
    bool placeCode(uint32_t code, int32_t x, int32_t y, const Matrix& textToDevice, PlacedGlyph& placed);

private:
    SystemFace* face_ = nullptr;
    // The face and em scale of codes placed since the font was selected, by the code's
    // low bits: text repeats its characters.
    struct PlacedCode {
        bool known = false;
        uint32_t code = 0;
        SystemFace* face = nullptr;
        Fixed scale = 0;
    };
    std::array<PlacedCode, 64> placedCodes_;
};

}  // namespace vexa
