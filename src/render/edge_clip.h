// Cutting edges to a convex polygon: the parts of each curve outside a side are moved
// along their scan lines onto that side (or dropped beyond a horizontal side), which
// leaves the filled area inside the polygon unchanged and fills nothing outside it.
#pragma once

#include <cstdint>

#include "render/edges.h"

namespace vexa {

// Replaces the edges at the head of shape's list, up to (not including) stop, by their
// parts inside the convex polygon (device sub-pixels, count corners in order, either
// winding). The edges keep their paints and rule.
void clipHeadEdges(RenderPools& pools, ShapeEdges& shape, const Edge* stop, const Point* corners, int32_t count,
                   bool needsClip);

}  // namespace vexa
