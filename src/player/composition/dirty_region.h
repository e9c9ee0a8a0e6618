// The short list of dirty rectangles between two draws: rectangles are added one at a
// time and merged so that at most three remain, merged further when the union is cheaper
// than the parts, and split before drawing so that no two of them overlap.
#pragma once

#include <cstdint>

#include "base/geometry_types.h"

namespace vexa::composition {

constexpr int32_t kDirtySlots = 4;

struct DirtyRegion {
    Rect rects[kDirtySlots];
    int64_t areas[kDirtySlots] = {};
    int32_t count = 0;
    Rect unionRect;  // everything added since the last draw
};

// (xmax - xmin) * (ymax - ymin).
int64_t dirtyArea(const Rect& r);

// Appends a rectangle (already grown and clipped to the screen), then merges at most one
// pair: the cheapest one when merging it saves area, or in any case when the list has
// reached four.
void addDirtyRect(DirtyRegion& region, const Rect& r);
// Merges the cheapest pair while merging saves area.
void mergeWhileCheaper(DirtyRegion& region);
// Replaces every strictly overlapping pair (each pair visited once, in list order) by two
// rectangles that do not overlap and cover the pair's union.
void splitOverlaps(DirtyRegion& region);
void clearDirty(DirtyRegion& region);

}  // namespace vexa::composition
