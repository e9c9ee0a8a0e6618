/*
 * Keeps a four-slot list of dirty rectangles and, for each index below count, the area of that
 * rectangle. Every write goes through setRect, mergePair or splitPair, so each stored area matches
 * its rectangle. addDirtyRect appends a rectangle and may merge one pair. mergeWhileCheaper keeps
 * merging the cheapest pair while merging removes area. splitOverlaps rewrites each overlapping
 * pair as two disjoint rectangles. Merge costs are computed from the stored areas, so they are
 * only right while those areas are current.
 */
#include "player/composition/dirty_region.h"

#include <algorithm>

#include "render/geometry.h"

namespace vexa::composition {

namespace {

// What merging a pair costs: the union's area less the two areas.
int64_t mergeCost(const DirtyRegion& region, int32_t i, int32_t j) {
    // The cost is negative when the union is smaller than the two areas added up. For example,
    // 10x10 at x 0..10 and 10x10 at x 5..15 on the same rows give a union of 15x10 = 150, so the
    // cost is 150 - 100 - 100 = -50.
    return dirtyArea(rectUnion(region.rects[i], region.rects[j])) - region.areas[i] - region.areas[j];
}

// The cheapest pair (the first on ties); false with fewer than two rectangles.
bool cheapestPair(const DirtyRegion& region, int32_t& bestI, int32_t& bestJ, int64_t& bestCost) {
    bool found = false;
    for (int32_t i = 0; i < region.count; ++i) {
        for (int32_t j = i + 1; j < region.count; ++j) {
            int64_t cost = mergeCost(region, i, j);
            // found lets the first pair's cost become the starting best whatever its sign; the
            // strict < keeps the earlier pair on ties.
            if (!found || cost < bestCost) {
                found = true;
                bestI = i;
                bestJ = j;
                bestCost = cost;
            }
        }
    }
    return found;
}

void mergePair(DirtyRegion& region, int32_t i, int32_t j) {
    region.rects[i] = rectUnion(region.rects[i], region.rects[j]);
    region.areas[i] = dirtyArea(region.rects[i]);
    // The union goes into slot i, which is below j as cheapestPair gives it. The slots after j
    // then shift down one, which keeps the list order.
    for (int32_t k = j; k + 1 < region.count; ++k) {
        region.rects[k] = region.rects[k + 1];
        region.areas[k] = region.areas[k + 1];
    }
    region.count--;
}

void setRect(DirtyRegion& region, int32_t i, const Rect& r) {
    region.rects[i] = r;
    region.areas[i] = dirtyArea(r);
}

// The pair as three horizontal bands (the upper one's top part, a middle band across both,
// the lower part of whichever reaches further down), joined into two rectangles in the
// cheaper of the two ways.
void splitPair(DirtyRegion& region, int32_t i, int32_t j) {
    // When both tops are equal, i counts as the upper rectangle, and the top band comes out empty.
    bool iFirst = region.rects[i].ymin <= region.rects[j].ymin;
    const Rect upper = iFirst ? region.rects[i] : region.rects[j];
    const Rect lower = iFirst ? region.rects[j] : region.rects[i];
    int32_t middleBottom = std::min(upper.ymax, lower.ymax);
    int32_t bottomEnd = std::max(upper.ymax, lower.ymax);
    // On equal bottoms lower is taken, and the bottom band is then empty because middleBottom
    // equals bottomEnd.
    const Rect& lowest = lower.ymax >= upper.ymax ? lower : upper;
    int32_t spanMin = std::min(upper.xmin, lower.xmin);
    int32_t spanMax = std::max(upper.xmax, lower.xmax);

    Rect top{upper.xmin, upper.xmax, upper.ymin, lower.ymin};
    Rect bottom{lowest.xmin, lowest.xmax, middleBottom, bottomEnd};
    Rect topAndMiddle{spanMin, spanMax, upper.ymin, middleBottom};
    Rect middleAndBottom{spanMin, spanMax, lower.ymin, bottomEnd};
    // Worked example: upper x 0..10, y 0..10 and lower x 5..20, y 5..15. Then top = 50, bottom =
    // 75, topAndMiddle = 200 and middleAndBottom = 200. joinedAbove is 275 and joinedBelow is 250,
    // so top and middleAndBottom are kept. Ties also go to that second way.
    int64_t joinedAbove = dirtyArea(topAndMiddle) + dirtyArea(bottom);
    int64_t joinedBelow = dirtyArea(top) + dirtyArea(middleAndBottom);
    if (joinedAbove < joinedBelow) {
        setRect(region, i, topAndMiddle);
        setRect(region, j, bottom);
    } else {
        setRect(region, i, top);
        setRect(region, j, middleAndBottom);
    }
}

}  // namespace

int64_t dirtyArea(const Rect& r) {
    // Both spans are widened to 64 bits before subtracting, so a span across the full int32 range
    // cannot overflow.
    if (r.isEmpty()) return 0;
    return (static_cast<int64_t>(r.xmax) - r.xmin) * (static_cast<int64_t>(r.ymax) - r.ymin);
}

void addDirtyRect(DirtyRegion& region, const Rect& r) {
    // Empty rectangles are dropped. unionRect grows with each rectangle accepted here and is not
    // reduced by merges or splits.
    if (r.isEmpty() || region.count >= kDirtySlots) return;
    setRect(region, region.count++, r);
    region.unionRect = rectUnion(region.unionRect, r);
    int32_t i = 0, j = 0;
    int64_t cost = 0;
    // Filling the fourth slot forces a merge even at a positive cost, so each call ends with at
    // most three rectangles.
    if (cheapestPair(region, i, j, cost) && (cost < 0 || region.count == kDirtySlots)) mergePair(region, i, j);
}

void mergeWhileCheaper(DirtyRegion& region) {
    int32_t i = 0, j = 0;
    int64_t cost = 0;
    while (cheapestPair(region, i, j, cost) && cost < 0) mergePair(region, i, j);
}

void splitOverlaps(DirtyRegion& region) {
    // splitPair rewrites both slots in place and leaves count unchanged. The loops therefore go on
    // over the rewritten rectangles, and pairs already passed are not visited again.
    for (int32_t i = 0; i < region.count; ++i) {
        for (int32_t j = i + 1; j < region.count; ++j) {
            if (rectOverlapsStrict(region.rects[i], region.rects[j])) splitPair(region, i, j);
        }
    }
}

void clearDirty(DirtyRegion& region) {
    // Only count and unionRect are reset. Slots at or beyond count are rewritten by setRect before
    // anything reads them.
    region.count = 0;
    region.unionRect = Rect{};
}

}  // namespace vexa::composition
