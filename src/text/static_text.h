// Static text characters on the stage: their glyphs as edges of the instance, and the
// hit test by bounds.
#pragma once

#include "base/geometry_types.h"
#include "render/render_target.h"
#include "render/shape_parser.h"

namespace vexa {

struct CharacterDef;
struct CoverageCanvas;
struct GlyphCache;

// Appends the glyphs of a static text character drawn at matrix (its twips to device
// sub-pixels) under the color transform: each record's color is one solid paint, fonts
// with outlines draw them, fonts without outlines draw their codes with the system
// family of their name. params.matrix is the instance matrix; a mask paint in params
// makes every glyph part of the mask.
void buildStaticTextEdges(RenderPools& pools, const CharacterDef& text, const ShapeBuildParams& params,
                          ShapeEdges& out);

// The same for the glyphs that the glyph cache has no mask for (rotated, skewed or
// large ones); drawCachedText draws the others.
void buildUncachedTextEdges(RenderPools& pools, const CharacterDef& text, const ShapeBuildParams& params,
                            GlyphCache& glyphs, ShapeEdges& out);
// Composes the masks of the glyphs that the glyph cache holds (made on first use) into
// the pixel clip of a 32-bit target, each in its record's color under the color transform, over
// what the target holds. params.samplingFactor is the sampling factor of the masks.
void drawCachedText(const CharacterDef& text, const ShapeBuildParams& params, GlyphCache& glyphs,
                    const RenderTarget& target, const Rect& pixelClip, CoverageCanvas& canvas);

// True when a point in the character's own twips lies inside its bounds.
bool hitTestStaticText(const CharacterDef& text, Point local);

}  // namespace vexa
