// Static text characters on the stage: their glyphs as edges of the instance, and the
// hit test by bounds.
#pragma once

#include "base/geometry_types.h"
#include "render/shape_parser.h"

namespace vexa {

struct CharacterDef;

// Appends the glyphs of a static text character drawn at matrix (its twips to device
// sub-pixels) under the color transform: each record's color is one solid paint, fonts
// with outlines draw them, fonts without outlines draw their codes with the system
// family of their name. params.matrix is the instance matrix; a mask paint in params
// makes every glyph part of the mask.
void buildStaticTextEdges(RenderPools& pools, const CharacterDef& text, const ShapeBuildParams& params,
                          ShapeEdges& out);

// True when a point in the character's own twips lies inside its bounds.
bool hitTestStaticText(const CharacterDef& text, Point local);

}  // namespace vexa
