#include "render/edge_clip.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/pool_objects.h"
#include "render/geometry.h"

namespace vexa {

namespace {

struct Vec {
    double x, y;
};

// A quadratic curve in doubles (a line has its control point at the middle).
struct Quad {
    Vec p0, c, p1;
    bool line = false;
};

// The side of a polygon as the half-plane n . p + k >= 0. Scan lines only see where
// edges cross them, so a part outside a side is moved along its own scan lines onto the
// side's line, where it changes nothing inside; a part beyond a horizontal side lies on
// scan lines wholly outside and is dropped.
struct Side {
    double nx, ny, k;
    double distance(Vec p) const { return nx * p.x + ny * p.y + k; }
    bool horizontal() const { return nx == 0; }
    Vec project(Vec p) const { return horizontal() ? p : Vec{-(ny * p.y + k) / nx, p.y}; }
};

Vec lerp(Vec a, Vec b, double t) { return Vec{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// The part of q between t0 and t1; its control point is the blossom of (t0, t1).
Quad piece(const Quad& q, double t0, double t1) {
    auto at = [&](double t) { return lerp(lerp(q.p0, q.c, t), lerp(q.c, q.p1, t), t); };
    const Vec control = lerp(lerp(q.p0, q.c, t0), lerp(q.c, q.p1, t0), t1);
    return Quad{at(t0), control, at(t1), q.line};
}

// Roots of the signed distance along q in (0, 1), ascending.
int32_t crossings(const Quad& q, const Side& side, double roots[2]) {
    const double d0 = side.distance(q.p0);
    const double dc = side.distance(q.c);
    const double d1 = side.distance(q.p1);
    // d(t) = a t^2 + b t + c
    const double a = d0 - 2 * dc + d1;
    const double b = 2 * (dc - d0);
    const double c = d0;
    int32_t count = 0;
    auto keep = [&](double t) {
        if (t > 1e-9 && t < 1 - 1e-9) roots[count++] = t;
    };
    if (std::fabs(a) < 1e-9) {
        if (std::fabs(b) > 1e-12) keep(-c / b);
    } else {
        const double disc = b * b - 4 * a * c;
        if (disc >= 0) {
            const double s = std::sqrt(disc);
            keep((-b - s) / (2 * a));
            keep((-b + s) / (2 * a));
        }
    }
    if (count == 2 && roots[0] > roots[1]) std::swap(roots[0], roots[1]);
    return count;
}

// q cut to one side: inside pieces kept, outside pieces laid onto the side.
void cutToSide(const Quad& q, const Side& side, std::vector<Quad>& out) {
    double roots[2];
    const int32_t count = crossings(q, side, roots);
    double from = 0;
    for (int32_t i = 0; i <= count; ++i) {
        const double to = i < count ? roots[i] : 1.0;
        Quad part = count == 0 ? q : piece(q, from, to);
        // Ends at a crossing lie exactly on the side, so neighbouring parts meet there.
        if (i > 0) part.p0 = side.project(part.p0);
        if (i < count) part.p1 = side.project(part.p1);
        const Vec middle = lerp(lerp(part.p0, part.c, 0.5), lerp(part.c, part.p1, 0.5), 0.5);
        if (side.distance(middle) < 0) {
            from = to;
            if (side.horizontal()) continue;
            const Vec a = side.project(part.p0);
            const Vec b = side.project(part.p1);
            out.push_back(Quad{a, lerp(a, b, 0.5), b, true});
            continue;
        }
        out.push_back(part);
        from = to;
    }
}

int32_t toSubPixel(double v) { return static_cast<int32_t>(std::lround(std::clamp(v, -1e9, 1e9))); }

}  // namespace

void clipHeadEdges(RenderPools& pools, ShapeEdges& shape, const Edge* stop, const Point* corners, int32_t count,
                   bool needsClip) {
    if (count < 3) return;
    // The sides as inward half-planes: the polygon's centre lies inside each.
    Vec centre{0, 0};
    for (int32_t i = 0; i < count; ++i) {
        centre.x += corners[i].x / double(count);
        centre.y += corners[i].y / double(count);
    }
    std::vector<Side> sides;
    for (int32_t i = 0; i < count; ++i) {
        const Point a = corners[i];
        const Point b = corners[(i + 1) % count];
        Side side{-double(b.y - a.y), double(b.x - a.x), 0};
        if (side.nx == 0 && side.ny == 0) continue;
        side.k = -(side.nx * a.x + side.ny * a.y);
        if (side.distance(centre) < 0) side = Side{-side.nx, -side.ny, -side.k};
        sides.push_back(side);
    }

    Edge* head = shape.edges;
    Edge* rest = head;
    while (rest && rest != stop) rest = rest->next;
    shape.edges = rest;

    EdgeBuilder builder;
    builder.pools = &pools;
    builder.shape = &shape;
    builder.needsClip = needsClip;
    std::vector<Quad> parts, next;
    for (Edge* e = head; e && e != stop;) {
        Edge* following = e->next;
        Quad q{{double(e->x0), double(e->y0)}, {double(e->cx), double(e->cy)}, {double(e->x1), double(e->y1)}};
        if (e->isLine) {
            q.c = lerp(q.p0, q.p1, 0.5);
            q.line = true;
        }
        if (e->direction < 0) std::swap(q.p0, q.p1);
        parts.assign(1, q);
        for (const Side& side : sides) {
            next.clear();
            for (const Quad& part : parts) cutToSide(part, side, next);
            parts.swap(next);
        }
        builder.fill0 = e->fill0;
        builder.fill1 = e->fill1;
        builder.rule = e->rule;
        poolDelete(pools.edges, e);
        for (const Quad& part : parts) {
            const Point from{toSubPixel(part.p0.x), toSubPixel(part.p0.y)};
            const Point to{toSubPixel(part.p1.x), toSubPixel(part.p1.y)};
            if (part.line) {
                addEdge(builder, curveFromLine(from, to));
            } else {
                addEdge(builder, Curve{from.x, from.y, toSubPixel(part.c.x), toSubPixel(part.c.y), to.x, to.y, false});
            }
        }
        e = following;
    }
}

}  // namespace vexa
