// Point-in-shape test over built edges: a ray from the point towards +x counts the
// crossings of every edge and applies them to the paints by the edges' rules.
#include "render/edges.h"
#include "render/geometry.h"

namespace vexa {

namespace {

constexpr int32_t kHitMaxDepth = 12;

// Whether the monotonic piece crosses the ray from p towards +x.
bool crossesRay(const Curve& c, Point p, int32_t depth) {
    Rect box = curveBounds(c);
    if (depth < kHitMaxDepth && rectContainsPoint(box, p) && rectDiagonal(box) > 4) {
        Curve first, second;
        curveSplitHalf(c, first, second);
        return crossesRay(first, p, depth + 1) != crossesRay(second, p, depth + 1);
    }
    int32_t low = c.y0 < c.y1 ? c.y0 : c.y1;
    int32_t high = c.y0 < c.y1 ? c.y1 : c.y0;
    return box.xmin >= p.x && low <= p.y && p.y < high;
}

}  // namespace

bool hitTestEdges(const Edge* edges, Point point) {
    for (const Edge* e = edges; e; e = e->next) {
        if (!(e->y0 <= point.y && point.y < e->y1)) continue;
        Curve c{e->x0, e->y0, e->cx, e->cy, e->x1, e->y1, e->isLine != 0};
        if (!crossesRay(c, point, 0)) continue;
        switch (e->rule) {
        case kRuleToggleBoth:
            if (e->fill0) e->fill0->active ^= 1;
            if (e->fill1) e->fill1->active ^= 1;
            break;
        case kRuleToggleOne:
            if (e->fill0) e->fill0->active ^= 1;
            break;
        default:
            if (e->fill0) e->fill0->active += e->direction;
            break;
        }
    }
    bool hit = false;
    for (const Edge* e = edges; e; e = e->next) {
        for (Paint* p : {e->fill0, e->fill1}) {
            if (!p) continue;
            if (p->active != 0) hit = true;
            p->active = 0;
        }
    }
    return hit;
}

}  // namespace vexa
