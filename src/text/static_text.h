// Static text characters on the stage: their glyphs as edges of the instance, and the
// hit test by bounds.
#pragma once

#include <cstdint>
#include <vector>

#include "base/geometry_types.h"
#include "render/render_target.h"
#include "render/shape_parser.h"

namespace vexa {

struct CharacterDef;
struct CoverageCanvas;
struct CoverageMask;
struct GlyphCache;

// Appends the glyphs of a static text character drawn at matrix (its twips to device
// sub-pixels) under the color transform: each record's color is one solid paint, fonts
// with outlines draw them, fonts without outlines draw their codes with the system
// family of their name. params.matrix is the instance matrix; a mask paint in params
// makes every glyph part of the mask.
void buildStaticTextEdges(RenderPools& pools, const CharacterDef& text, const ShapeBuildParams& params,
                          ShapeEdges& out);

// A static text's glyph masks placed on the device in the order they compose, with
// their colors under the instance's color transform. The masks belong to the glyph
// cache: they are valid while its generation is the one recorded here.
struct GlyphPlacement {
    const CoverageMask* mask = nullptr;
    int32_t x = 0;  // the pixel the mask's top left lands on
    int32_t y = 0;
    int32_t bottom = 0;  // y plus the mask's height
    ChannelColor color;
    bool transparent = false;
};

struct PlacedText {
    std::vector<GlyphPlacement> glyphs;
    Rect box;  // the pixels the masks reach
    uint64_t generation = 0;
    // Where the drawing sorts the glyphs by bands of rows, kept from drawing to drawing.
    std::vector<uint32_t> bandOrder;
    std::vector<uint32_t> bandStarts;
};

// Finds (or draws) the mask of every glyph of the text drawn at params (the instance
// matrix, color transform and sampling factor) in one walk of its records. False when
// a glyph has no mask (rotated, skewed or too big): such text is filled from its
// outlines instead. The cache is not trimmed, so the masks stay valid for drawing.
bool placeCachedText(const CharacterDef& text, const ShapeBuildParams& params, GlyphCache& glyphs,
                     PlacedText& placed);
// Composes placed masks into the pixel clip of a 32-bit target over what it holds
// (placing them again first when the cache let masks go since), then trims the cache.
void drawPlacedText(const CharacterDef& text, const ShapeBuildParams& params, GlyphCache& glyphs,
                    PlacedText& placed, const RenderTarget& target, const Rect& pixelClip, CoverageCanvas& canvas);

// True when a point in the character's own twips lies inside its bounds.
bool hitTestStaticText(const CharacterDef& text, Point local);

}  // namespace vexa
