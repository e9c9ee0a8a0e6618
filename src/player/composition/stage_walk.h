// Walks over the display tree shared by the stage view's bounds update and its drawing.
#pragma once

#include <cstdint>

#include "base/geometry_types.h"

namespace vexa {
struct DisplayObject;
}

namespace vexa::composition {

class StageView;

// Marks every instance below node dirty.
void markTreeDirty(DisplayObject& node);
// Drops every instance cache below node (the stage view is going away).
void releaseTreeCaches(DisplayObject& node);

// The instance's own drawing bounds in its own coordinates (empty for kinds that draw
// nothing themselves).
Rect localBounds(const DisplayObject& node);
// The instance's own drawing bounds on the device at its full matrix (empty for kinds
// that draw nothing themselves).
Rect ownBounds(const StageView& view, const DisplayObject& node, const Matrix& fullMatrix);
// The same for a device of this many sub-pixels per pixel.
Rect ownBounds(int32_t samplingFactor, const DisplayObject& node, const Matrix& fullMatrix);

// The full matrix of a child: its matrix, then the parent's full matrix.
Matrix childMatrix(const DisplayObject& child, const Matrix& parentMatrix);
// An instance's coordinates (twips) to the stage's: its matrix, then its ancestors'.
Matrix instanceToStage(const DisplayObject& node);
// The full matrix of any instance: instanceToStage, then the stage's.
Matrix fullMatrix(const StageView& view, const DisplayObject& node);

}  // namespace vexa::composition
