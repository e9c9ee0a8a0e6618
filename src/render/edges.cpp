/*
 * Builds the rasterizer's edge lists from curves and owns the pools that edges and paints come
 * from. addEdge starts a recursion in addEdgeAt. Each curve is turned to run downwards, split at
 * its y turning point, and halved while it is taller than 256 sub-pixels. Horizontal pieces are
 * dropped. Curves beyond the clip limit are dropped, replaced by a vertical side, or halved
 * further. Surviving pieces go through storeEdge, which narrows them to 16-bit Edge records at the
 * head of the shape's list. releaseShapeEdges gives every edge and paint back, including each
 * paint's tables.
 */
#include "render/edges.h"

#include "base/pool_objects.h"
#include "render/fills.h"
#include "render/geometry.h"

namespace vexa {

namespace {

constexpr uint32_t kEdgePoolTag = 0x45454545;   // "EEEE"
constexpr uint32_t kPaintPoolTag = 0x50505050;  // "PPPP"
constexpr uint32_t kRampPoolTag = 0x47474747;   // "GGGG"
constexpr uint32_t kColorTablePoolTag = 0x43434343;  // "CCCC"

// Coordinates an Edge can hold.
bool fitsEdge(int32_t v) { return v >= INT16_MIN && v <= INT16_MAX; }

int32_t clampTo(int32_t v, int32_t low, int32_t high) { return v < low ? low : (v > high ? high : v); }

// Copies the builder's paints and rule onto a fresh pool edge and pushes it at the head of the
// shape's list, so the list runs in the reverse order of storing. The 16-bit narrowing holds
// because addEdgeAt only gets here with coordinates inside the Edge range or inside the clip
// limit.
void storeEdge(EdgeBuilder& b, const Curve& c, int8_t direction) {
    auto* e = poolNew<Edge>(b.pools->edges);
    if (!e) return;  // pool exhausted: this edge is dropped
    e->fill0 = b.fill0;
    e->fill1 = b.fill1;
    e->x0 = static_cast<int16_t>(c.x0);
    e->y0 = static_cast<int16_t>(c.y0);
    e->cx = static_cast<int16_t>(c.cx);
    e->cy = static_cast<int16_t>(c.cy);
    e->x1 = static_cast<int16_t>(c.x1);
    e->y1 = static_cast<int16_t>(c.y1);
    // A curve whose control point lies less than 2 sub-pixels (by the fast length) from the
    // midpoint of its chord is scanned as a straight line.
    e->isLine = (c.isLine || curveFlatness(c) < 2) ? 1 : 0;
    e->rule = b.rule;
    e->direction = direction;
    e->next = b.shape->edges;
    b.shape->edges = e;
}

void addEdgeAt(EdgeBuilder& b, Curve c, int8_t direction, int32_t depth);

void addHalves(EdgeBuilder& b, const Curve& c, int8_t direction, int32_t depth) {
    Curve first, second;
    curveSplitHalf(c, first, second);
    addEdgeAt(b, first, direction, depth + 1);
    addEdgeAt(b, second, direction, depth + 1);
}

void addEdgeAt(EdgeBuilder& b, Curve c, int8_t direction, int32_t depth) {
    // Pieces split deeper than kEdgeMaxDepth are dropped, which bounds every split path below.
    if (depth >= kEdgeMaxDepth) return;
    // Edges always run downwards, and negating the direction keeps the winding contribution of a
    // reversed curve.
    if (c.y0 > c.y1) {
        c = curveReverse(c);
        direction = static_cast<int8_t>(-direction);
    }
    // A control y outside the end ys means the curve turns back in y. Within 2 sub-pixels, the
    // control is pulled onto that end instead of splitting.
    if (!c.isLine && (c.cy < c.y0 || c.cy > c.y1)) {
        if (c.cy < c.y0 && static_cast<int64_t>(c.y0) - c.cy < 3) {
            c.cy = c.y0;
        } else if (c.cy > c.y1 && static_cast<int64_t>(c.cy) - c.y1 < 3) {
            c.cy = c.y1;
        } else {
            // Split at the y extremum so both pieces are monotonic.
            Fixed t = fixedDiv(wrapSub(c.y0, c.cy), wrapSub(wrapAdd(c.y0, c.y1), wrapAdd(c.cy, c.cy)));
            Curve first, second;
            curveSplitAt(c, t, first, second);
            addEdgeAt(b, first, direction, depth + 1);
            addEdgeAt(b, second, direction, depth + 1);
            return;
        }
    }
    // Curves more than 256 sub-pixels tall are halved until each piece is at most that tall.
    if (!c.isLine && static_cast<int64_t>(c.y1) - c.y0 > 256) {
        addHalves(b, c, direction, depth);
        return;
    }
    if (c.y0 == c.y1) return;
    bool outside16 = !fitsEdge(c.x0) || !fitsEdge(c.y0) || !fitsEdge(c.cx) || !fitsEdge(c.cy) ||
                     !fitsEdge(c.x1) || !fitsEdge(c.y1);
    if (b.needsClip || outside16) {
        Rect r = curveBounds(c);
        // A curve lying wholly above -16000 or wholly below 16000 stores nothing.
        if (r.ymax < -16000 || r.ymin > 16000) return;
        bool beyond = r.xmin < -kEdgeClipLimit || r.xmax > kEdgeClipLimit || r.ymin < -kEdgeClipLimit ||
                      r.ymax > kEdgeClipLimit;
        if (beyond) {
            // A curve wholly left or right of +-16000 becomes a vertical line on the clip limit
            // over its clamped y span, keeping its direction. Moving it along the scan lines onto
            // that side leaves each row's crossing count unchanged.
            if (r.xmax < -16000 || r.xmin > 16000) {
                int32_t x = r.xmax < -16000 ? -kEdgeClipLimit : kEdgeClipLimit;
                Curve side = curveFromLine({x, clampTo(c.y0, -kEdgeClipLimit, kEdgeClipLimit)},
                                           {x, clampTo(c.y1, -kEdgeClipLimit, kEdgeClipLimit)});
                if (side.y0 == side.y1) return;
                storeEdge(b, side, direction);
                return;
            }
            // A curve only partly beyond the limit is halved until its pieces fit or lie wholly
            // beside it.
            addHalves(b, c, direction, depth);
            return;
        }
    }
    storeEdge(b, c, direction);
}

}  // namespace

RenderPools::RenderPools() {
    poolInit(edges, static_cast<int32_t>(sizeof(Edge)), 600, 0, kEdgePoolTag);
    poolInit(paints, static_cast<int32_t>(sizeof(Paint)), 64, 0, kPaintPoolTag);
    poolInit(ramps, static_cast<int32_t>(sizeof(uint32_t) * kRampEntries), 16, 0, kRampPoolTag);
    poolInit(colorTables, kColorTableBytes, 8, 0, kColorTablePoolTag);
}

RenderPools::~RenderPools() {
    poolDestroy(edges);
    poolDestroy(paints);
    poolDestroy(ramps);
    poolDestroy(colorTables);
}

Paint* newPaint(RenderPools& pools, ShapeEdges& owner) {
    auto* p = poolNew<Paint>(pools.paints);
    if (!p) return nullptr;
    p->pools = &pools;
    p->next = owner.paints;
    owner.paints = p;
    return p;
}

// Each paint's tables go back through releasePaint before its record returns to the pool. Both
// lists are then emptied, so a second call does nothing.
void releaseShapeEdges(RenderPools& pools, ShapeEdges& shape) {
    for (Edge* e = shape.edges; e;) {
        Edge* next = e->next;
        poolDelete(pools.edges, e);
        e = next;
    }
    for (Paint* p = shape.paints; p;) {
        Paint* next = p->next;
        releasePaint(*p);
        poolDelete(pools.paints, p);
        p = next;
    }
    shape.edges = nullptr;
    shape.paints = nullptr;
}

bool boundsNeedClip(const Rect& r) {
    // Empty bounds never need clipping.
    if (r.isEmpty()) return false;
    return r.xmin < -kEdgeClipLimit || r.xmax > kEdgeClipLimit || r.ymin < -kEdgeClipLimit || r.ymax > kEdgeClipLimit;
}

// Every curve starts with direction +1 at the builder's depth.
void addEdge(EdgeBuilder& builder, const Curve& curve) { addEdgeAt(builder, curve, 1, builder.depth); }

}  // namespace vexa
