// The embedded renderer: glyph outlines of the font character in its 1024-unit em
// square, scaled to the height.
#include "render/geometry.h"
#include "text/text_renderer.h"

namespace vexa {

bool EmbeddedTextRenderer::selectFont(const FontView& font, int32_t height) {
    font_ = font;
    height_ = height;
    return true;
}

int32_t EmbeddedTextRenderer::ascent() const { return fontAscent(font_, height_); }
int32_t EmbeddedTextRenderer::descent() const { return fontDescent(font_, height_); }

int32_t EmbeddedTextRenderer::measure(const uint16_t* codes, int32_t count) {
    int32_t width = 0;
    for (int32_t i = 0; i < count; ++i) {
        uint16_t glyph = glyphForCode(font_, codes[i]);
        if (glyph != kNoGlyph) width += glyphAdvance(font_, glyph, height_);
    }
    return width;
}

bool EmbeddedTextRenderer::placeGlyph(int32_t glyphIndex, int32_t x, int32_t y, const Matrix& textToDevice,
                                      PlacedGlyph& placed) {
    placed.outline = glyphShape(font_, glyphIndex);
    if (!placed.outline.data) return false;
    // height / 1024 of the em square as a 16.16 factor.
    const Fixed scale = static_cast<Fixed>(int64_t{height_} * 64);
    matrixConcat(Matrix{scale, 0, 0, scale, x, y}, textToDevice, placed.matrix);
    return true;
}

void EmbeddedTextRenderer::glyphEdges(GlyphTarget& target, const PlacedGlyph& placed, Paint* paint) {
    target.params.matrix = placed.matrix;
    buildGlyphEdges(*target.pools, placed.outline, target.params, paint, *target.out);
}

}  // namespace vexa
