// The shape a script draws into a clip: fills and outlines built up pen stroke by pen
// stroke in twips, turned on demand into the bytes of a tagShape3 definition (style
// arrays, then shape records) that the shape parser reads like any shape of a movie.
//
// Every fill starts a new style array pair, so a later fill covers what was drawn
// before it; the outlines drawn while a fill is open share its pair. A fill's paths are
// always closed: a pen move, the end of the fill and the encoding of an open fill add a
// straight fill-only edge back to where the path began.
//
//   DrawnShape shape;
//   beginDrawnFill(shape, solidDrawnFill(packRGBA(255, 0, 0)));
//   drawLine(shape, {200, 0}); drawLine(shape, {200, 200}); endDrawnFill(shape);
//   const std::vector<uint8_t>* bytes = drawnShapeBytes(shape);
#pragma once

#include <cstdint>
#include <vector>

#include "base/geometry_types.h"
#include "render/paint.h"

namespace vexa {

struct DrawnFill {
    uint8_t type = 0;              // 0 solid, kFillLinearGradient or kFillRadialGradient
    PackedRGBA color = 0;          // a solid fill's color
    Matrix matrix;                 // a gradient's square (-16384..16384) to twips
    int32_t stopCount = 0;         // 1..kMaxGradientStops for gradients
    uint8_t ratios[kMaxGradientStops] = {};
    PackedRGBA colors[kMaxGradientStops] = {};
};

struct DrawnLine {
    uint16_t width = 0;  // twips; 0 is the thinnest line the device draws
    PackedRGBA color = 0;
    bool operator==(const DrawnLine&) const = default;
};

enum class DrawnSegmentKind : uint8_t { move, line, curve };

// One step of the pen; an edge starts where the step before it ended.
struct DrawnSegment {
    DrawnSegmentKind kind = DrawnSegmentKind::move;
    bool filled = false;  // the edge bounds the fill of its style pair
    uint16_t line = 0;    // its outline: 1-based in the pair's lines, 0 none
    Point control;
    Point end;
};

// One style array pair: at most one fill, the outlines used with it, and where its
// segments begin.
struct DrawnStyles {
    bool hasFill = false;
    DrawnFill fill;
    uint32_t firstLine = 0;  // in DrawnShape::lines
    uint32_t lineCount = 0;
    uint32_t firstSegment = 0;
};

// Coordinates beyond this many twips from the origin are held at it.
constexpr int32_t kDrawnCoordinateLimit = 1 << 24;
// A drawing takes no more segments than this; later strokes are dropped.
constexpr uint32_t kMostDrawnSegments = 1u << 21;

struct DrawnShape {
    std::vector<DrawnStyles> styles;
    std::vector<DrawnLine> lines;
    std::vector<DrawnSegment> segments;

    // The pen: where it is, where the open path began, the outline it draws with.
    Point pen;
    Point pathStart;
    bool fillOpen = false;
    bool hasLine = false;
    DrawnLine line;
    uint16_t lineIndex = 0;  // of line in the last pair; 0 when not added there yet

    Rect bounds;  // twips, outlines included; empty while nothing is drawn

    // The encoded definition, made again after every change.
    std::vector<uint8_t> bytes;
    bool encoded = false;
};

DrawnFill solidDrawnFill(PackedRGBA color);

// The drawing operations. Points are in twips and held within kDrawnCoordinateLimit.
// False when memory ran out (the drawing keeps what it had).
bool beginDrawnFill(DrawnShape& shape, const DrawnFill& fill);
bool endDrawnFill(DrawnShape& shape);
// Outlines from now on; none clears it.
bool setDrawnLine(DrawnShape& shape, const DrawnLine* line);
bool moveDrawnPen(DrawnShape& shape, Point to);
bool drawLine(DrawnShape& shape, Point to);
bool drawCurve(DrawnShape& shape, Point control, Point to);
// Removes everything drawn; the pen goes back to the origin without an outline.
void clearDrawnShape(DrawnShape& shape);

bool isDrawnShapeEmpty(const DrawnShape& shape);
// The definition bytes (tagShape3 form, after the bounds); null when memory ran out.
const std::vector<uint8_t>* drawnShapeBytes(DrawnShape& shape);

}  // namespace vexa
