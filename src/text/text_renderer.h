// Text renderers: the family that measures and draws glyphs of one font at one height.
// The embedded renderer draws the font character's own outlines; the device renderer
// draws the characters of the font's code table with a system family. Both fill their
// outlines with the rasterizer, with the same antialiasing as shapes.
#pragma once

#include <cstdint>

#include "render/shape_parser.h"
#include "text/font_character.h"

namespace vexa {

struct SystemFace;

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
    // Adds the outline of a glyph of the current font with its origin at (x, y) of the
    // text space that textToDevice maps to device sub-pixels.
    virtual void drawGlyph(GlyphTarget& target, int32_t glyphIndex, int32_t x, int32_t y, const Matrix& textToDevice,
                           Paint* paint) = 0;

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
    void drawGlyph(GlyphTarget& target, int32_t glyphIndex, int32_t x, int32_t y, const Matrix& textToDevice,
                   Paint* paint) override;
};

class DeviceTextRenderer final : public TextRenderer {
public:
    bool selectFont(const FontView& font, int32_t height) override;
    int32_t ascent() const override;
    int32_t descent() const override;
    int32_t measure(const uint16_t* codes, int32_t count) override;
    void drawGlyph(GlyphTarget& target, int32_t glyphIndex, int32_t x, int32_t y, const Matrix& textToDevice,
                   Paint* paint) override;
    // Draws one character code of the selected family.
    void drawCode(GlyphTarget& target, uint32_t code, int32_t x, int32_t y, const Matrix& textToDevice, Paint* paint);

private:
    SystemFace* face_ = nullptr;
};

}  // namespace vexa
