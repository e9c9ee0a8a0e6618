// The edges and paints of one instance, built on first need at its full matrix and
// color transform and kept in its render cache until it changes.
#pragma once

#include "base/geometry_types.h"

namespace vexa {
struct DisplayObject;
struct Paint;
struct ShapeEdges;
}

namespace vexa::composition {

class StageView;

// Builds the instance's own edges and paints when its cache is empty and returns them.
// Kinds that draw nothing themselves get an empty cache; null when memory runs out.
const ShapeEdges* ensureInstanceEdges(StageView& view, DisplayObject& node, const Matrix& matrix,
                                      const ColorTransform& colorTransform);

// Static text outside mask layers on 32-bit targets whose every glyph the glyph cache
// can hold (not rotated, not too big) is drawn from it: true for such text (its cache
// built empty on first need); other text gets its edges built here.
bool drawsFromGlyphCache(StageView& view, DisplayObject& node, const Matrix& matrix,
                         const ColorTransform& colorTransform);
// Composes the glyphs' masks placed by drawsFromGlyphCache straight into the target,
// over what the rasterizer has drawn (the caller flushes it first).
void drawFromGlyphCache(StageView& view, DisplayObject& node, const Matrix& matrix,
                        const ColorTransform& colorTransform);

// A mask layer: one mask paint, and the fills of the node's whole subtree (lines
// dropped) as edges of it with the winding rule. Returns the mask paint, or null when
// it could not be made.
Paint* ensureMaskEdges(StageView& view, DisplayObject& node, const Matrix& matrix);

// Whether the point lies inside the shape of the node or of an instance below it (masks
// left out, hidden instances counted); matrix and point are in the same coordinates.
bool hitTestSubtree(DisplayObject& node, const Matrix& matrix, Point point);

}  // namespace vexa::composition
