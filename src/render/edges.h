// Edges: monotonic pieces of outline in device sub-pixels that the rasterizer scans, the
// pools they and their paints come from, and the builder that normalises, splits and
// clips curves into them.
#pragma once

#include <cstdint>

#include "base/memory_pools.h"
#include "base/geometry_types.h"
#include "render/paint.h"

namespace vexa {

enum EdgeRule : uint8_t {
    kRuleToggleBoth = 0,  // two paints, each toggled
    kRuleToggleOne = 1,   // one paint toggled (even-odd)
    kRuleWinding = 2,     // one paint with a winding count
};

struct Edge {
    Edge* next = nullptr;        // the owner's edge list
    Edge* bucketNext = nullptr;  // the rasterizer's bucket
    Paint* fill0 = nullptr;
    Paint* fill1 = nullptr;
    int16_t x0 = 0, y0 = 0, cx = 0, cy = 0, x1 = 0, y1 = 0;  // y0 <= y1
    uint8_t isLine = 0;
    uint8_t rule = kRuleToggleBoth;
    int8_t direction = 1;  // +1 ran downwards in the source, -1 flipped
    uint16_t spare = 0;
};

// Pools of edges and paints, and of the paints' gradient ramps and color lookup tables;
// one per stage view, shared by every instance drawn on it.
struct RenderPools {
    Pool edges;
    Pool paints;
    Pool ramps;
    Pool colorTables;
    RenderPools();
    ~RenderPools();
    RenderPools(const RenderPools&) = delete;
    RenderPools& operator=(const RenderPools&) = delete;
};

// The edges and paints built for one instance at one matrix; owned by that instance.
struct ShapeEdges {
    Edge* edges = nullptr;
    Paint* paints = nullptr;
};

// A fresh paint linked at the head of the list, or null when the pool is exhausted.
Paint* newPaint(RenderPools& pools, ShapeEdges& owner);
// Returns every edge and paint of the list (and the paints' tables) to the pools.
void releaseShapeEdges(RenderPools& pools, ShapeEdges& shape);

// Curves beyond this many sub-pixels from the origin are clipped before storing.
constexpr int32_t kEdgeClipLimit = 32000;
constexpr int32_t kEdgeMaxDepth = 16;

struct EdgeBuilder {
    RenderPools* pools = nullptr;
    ShapeEdges* shape = nullptr;
    Paint* fill0 = nullptr;
    Paint* fill1 = nullptr;
    uint8_t rule = kRuleToggleBoth;
    bool needsClip = false;  // the object's device bounds reach beyond +-32000
    int32_t depth = 0;
};

// True when any side of the device bounds lies beyond +-32000 sub-pixels.
bool boundsNeedClip(const Rect& deviceBounds);

// Normalises, splits and stores one curve with the builder's current paints and rule.
void addEdge(EdgeBuilder& builder, const Curve& curve);

// True when the device point is inside any paint of the edges.
bool hitTestEdges(const Edge* edges, Point point);

}  // namespace vexa
