// A reproducible scene of overlapping shapes for drawing tests and the rasterizer
// benchmark: closed outlines of curves and lines, opaque and transparent fills, some with
// strokes. Coordinates are twips on a 550 x 400 pixel stage.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "base/geometry_types.h"
#include "support/shape_writer.h"

namespace vexa::test {

struct SceneSegment {
    bool isLine = false;
    Point control;  // curves only
    Point end;
};

struct SceneShape {
    Point start;
    std::vector<SceneSegment> segments;  // a closed outline back to start
    PackedRGBA fill = 0;
    uint16_t strokeWidth = 0;            // twips; 0 = no stroke
    PackedRGBA strokeColor = 0;
};

inline std::vector<SceneShape> makeRandomScene(int32_t count, uint32_t seed = 1) {
    std::mt19937 random(seed);
    auto uniform = [&](int32_t low, int32_t high) {
        return std::uniform_int_distribution<int32_t>(low, high)(random);
    };
    std::vector<SceneShape> shapes;
    for (int32_t i = 0; i < count; ++i) {
        SceneShape s;
        int32_t cx = uniform(0, 550 * 20), cy = uniform(0, 400 * 20);
        int32_t radius = uniform(15 * 20, 90 * 20);
        int32_t corners = uniform(3, 9);
        // A star-like blob: anchors on a wobbling circle, curve controls between them.
        std::vector<Point> anchors;
        for (int32_t k = 0; k < corners; ++k) {
            double angle = 6.283185307179586 * k / corners;
            int32_t r = radius * uniform(60, 100) / 100;
            anchors.push_back({cx + static_cast<int32_t>(r * std::cos(angle)), cy + static_cast<int32_t>(r * std::sin(angle))});
        }
        s.start = anchors[0];
        for (int32_t k = 0; k < corners; ++k) {
            Point next = anchors[(k + 1) % corners];
            SceneSegment seg;
            seg.end = next;
            seg.isLine = uniform(0, 3) == 0;
            if (!seg.isLine) {
                double angle = 6.283185307179586 * (k + 0.5) / corners;
                int32_t r = radius * uniform(70, 140) / 100;
                seg.control = {cx + static_cast<int32_t>(r * std::cos(angle)), cy + static_cast<int32_t>(r * std::sin(angle))};
            }
            s.segments.push_back(seg);
        }
        uint32_t alpha = uniform(0, 2) == 0 ? static_cast<uint32_t>(uniform(60, 220)) : 255u;
        s.fill = packRGBA(static_cast<uint32_t>(uniform(0, 255)), static_cast<uint32_t>(uniform(0, 255)),
                          static_cast<uint32_t>(uniform(0, 255)), alpha);
        if (uniform(0, 2) == 0) {
            s.strokeWidth = static_cast<uint16_t>(uniform(1, 120));
            s.strokeColor = packRGBA(static_cast<uint32_t>(uniform(0, 255)), 0, static_cast<uint32_t>(uniform(0, 255)),
                                     uniform(0, 1) ? 255u : 160u);
        }
        shapes.push_back(s);
    }
    return shapes;
}

// The shape's definition bytes (tag code 32: colors with alpha).
inline std::vector<uint8_t> sceneShapeBody(const SceneShape& s) {
    std::vector<LineStyle> lines;
    if (s.strokeWidth > 0) lines.push_back(LineStyle{s.strokeWidth, s.strokeColor});
    ShapeRecords records(1, lines.empty() ? 0 : 1);
    StyleChange select;
    select.moveTo = s.start;
    select.fill1 = 1;
    if (!lines.empty()) select.line = 1;
    records.change(select);
    for (const SceneSegment& seg : s.segments) {
        if (seg.isLine) records.lineTo(seg.end.x, seg.end.y);
        else records.curveTo(seg.control.x, seg.control.y, seg.end.x, seg.end.y);
    }
    return shapeBody(32, {solidFill(s.fill)}, lines, records);
}

}  // namespace vexa::test
