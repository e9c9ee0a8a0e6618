/*
 * Builds a drawing step by step into style pairs, shared outlines and pen segments, and grows the
 * bounds with each edge as it is added. Every edit calls changed, which drops the cached bytes.
 * drawnShapeBytes encodes again only after that: RecordEncoder writes each pair's style arrays and
 * then its edges as shape records. It emits style-change records only where the pen position, fill
 * or outline selection differs from what it last wrote.
 */
#include "render/drawn_shape.h"

#include <algorithm>

#include "base/bit_writer.h"
#include "base/pool_objects.h"
#include "render/geometry.h"
#include "render/shape_records.h"

namespace vexa {
namespace {

// Straight and curved edge records hold deltas of at most 17 bits; longer edges are
// written in pieces.
constexpr int32_t kLongestEdgeDelta = 65535;
// A style array count of this or more takes the 255-then-u16 form.
constexpr uint32_t kExtendedCount = 255;
// Segment line indexes are uint16_t, so a pair holds no more outlines than this.
constexpr uint32_t kMostLinesPerPair = 65535;

int32_t held(int32_t v) { return std::clamp(v, -kDrawnCoordinateLimit, kDrawnCoordinateLimit); }
Point held(Point p) { return Point{held(p.x), held(p.y)}; }

// The next drawnShapeBytes call encodes again from the segments.
void changed(DrawnShape& shape) {
    shape.encoded = false;
    shape.bytes.clear();
}

// The extreme coordinate of a quadratic along one axis, rounded outwards.
void extendByCurve(int64_t p0, int64_t c, int64_t p1, int32_t& low, int32_t& high) {
    // For a quadratic the extremum value is (p0 p1 - c^2) / (p0 - 2c + p1). For p0 0, c 10, p1 0
    // that is -100 / -20 = 5. Held coordinates keep the products within 2^49, well inside int64.
    const int64_t denominator = p0 - 2 * c + p1;
    if (denominator == 0) return;
    // The extremum lies inside the curve when the control is beyond both ends.
    if (!((c < p0 && c < p1) || (c > p0 && c > p1))) return;
    const int64_t numerator = p0 * p1 - c * c;
    int64_t floorValue = numerator / denominator;
    // C++ division truncates toward zero, so floor needs one less when signs differ. For 7 / -2,
    // truncation gives -3, floor is -4 and ceil is -3.
    if ((numerator % denominator != 0) && ((numerator < 0) != (denominator < 0))) --floorValue;
    const int64_t ceilValue = numerator % denominator != 0 ? floorValue + 1 : floorValue;
    low = static_cast<int32_t>(std::min<int64_t>(low, floorValue));
    high = static_cast<int32_t>(std::max<int64_t>(high, ceilValue));
}

// A positive line index exists only after currentLine has opened a pair. The segment is added
// right after that, so the index refers to the last pair.
void extendBounds(DrawnShape& shape, const DrawnSegment& segment, Point start) {
    Rect box = rectFromPoints(start.x, start.y, segment.end.x, segment.end.y);
    if (segment.kind == DrawnSegmentKind::curve) {
        extendByCurve(start.x, segment.control.x, segment.end.x, box.xmin, box.xmax);
        extendByCurve(start.y, segment.control.y, segment.end.y, box.ymin, box.ymax);
    }
    if (segment.line > 0) {
        const DrawnStyles& pair = shape.styles.back();
        // Outlines widen the box by half their width on every side.
        box = rectOutset(box, shape.lines[pair.firstLine + segment.line - 1].width / 2);
    }
    shape.bounds = rectUnion(shape.bounds, box);
}

bool addSegment(DrawnShape& shape, const DrawnSegment& segment) {
    // Strokes past the limit are dropped while still reporting success; the pen stays where it
    // was.
    if (shape.segments.size() >= kMostDrawnSegments) return true;
    const Point start = shape.pen;
    // The start is taken before the pen moves, because the edge runs from it.
    if (!whileMemoryLasts([&] { shape.segments.push_back(segment); })) return false;
    if (segment.kind != DrawnSegmentKind::move) extendBounds(shape, segment, start);
    shape.pen = segment.end;
    changed(shape);
    return true;
}

// A new style pair: the fill (or none) and the current outline as its first line.
bool openPair(DrawnShape& shape, const DrawnFill* fill) {
    // firstLine and firstSegment are taken before any push, so the pair's lines and segments start
    // at the current ends of the shape's vectors.
    DrawnStyles pair;
    pair.hasFill = fill != nullptr;
    if (fill) pair.fill = *fill;
    pair.firstLine = static_cast<uint32_t>(shape.lines.size());
    pair.firstSegment = static_cast<uint32_t>(shape.segments.size());
    bool ok = whileMemoryLasts([&] {
        if (shape.hasLine) shape.lines.push_back(shape.line);
        shape.styles.push_back(pair);
    });
    if (!ok) return false;
    // The count is set through back() because the pair was copied into the vector.
    shape.styles.back().lineCount = shape.hasLine ? 1 : 0;
    // An index of 1 marks the current outline as already being the new pair's first line.
    shape.lineIndex = shape.hasLine ? 1 : 0;
    changed(shape);
    return true;
}

// The open path of the fill goes back to where it began.
bool closePath(DrawnShape& shape) {
    if (shape.pen == shape.pathStart) return true;
    DrawnSegment close;
    close.kind = DrawnSegmentKind::line;
    close.filled = true;
    close.end = shape.pathStart;
    return addSegment(shape, close);
}

// The index of the current outline in the last pair, adding it there when needed.
bool currentLine(DrawnShape& shape, uint16_t& index) {
    // Lines are appended only to the last pair. This keeps each pair's lines contiguous from
    // firstLine.
    index = 0;
    if (!shape.hasLine) return true;
    if (shape.styles.empty() && !openPair(shape, nullptr)) return false;
    if (shape.lineIndex == 0) {
        DrawnStyles& pair = shape.styles.back();
        // Once a pair is full, the edge gets index 0 and is drawn without an outline.
        if (pair.lineCount >= kMostLinesPerPair) return true;
        if (!whileMemoryLasts([&] { shape.lines.push_back(shape.line); })) return false;
        shape.lineIndex = static_cast<uint16_t>(++pair.lineCount);
    }
    index = shape.lineIndex;
    return true;
}

// A straight edge keeps a default control point, which the encoder never reads.
bool addEdge(DrawnShape& shape, DrawnSegmentKind kind, Point control, Point to) {
    DrawnSegment segment;
    segment.kind = kind;
    segment.control = control;
    segment.end = to;
    if (!currentLine(shape, segment.line)) return false;
    segment.filled = shape.fillOpen;
    // Neither filled nor outlined: the pen only moves.
    if (!segment.filled && segment.line == 0) segment.kind = DrawnSegmentKind::move;
    return addSegment(shape, segment);
}

// --- Encoding ---

void writeCount(BitWriter& out, uint32_t count) {
    // For example, 254 takes one byte, while 300 takes byte 255 followed by a u16 of 300.
    if (count >= kExtendedCount) out.u8(kExtendedCount).u16(count);
    else out.u8(count);
}

void writeColor(BitWriter& out, PackedRGBA c) { out.u8(redOf(c)).u8(greenOf(c)).u8(blueOf(c)).u8(alphaOf(c)); }

// The fill array holds zero or one fill. Types with bit 0x10 take the matrix-and-stops form, and
// the others take one color.
void writeStyleArrays(BitWriter& out, const DrawnShape& shape, const DrawnStyles& pair) {
    writeCount(out, pair.hasFill ? 1 : 0);
    if (pair.hasFill) {
        const DrawnFill& fill = pair.fill;
        out.u8(fill.type);
        if (fill.type & 0x10) {
            writeMatrix(out, fill.matrix);
            out.u8(static_cast<uint32_t>(fill.stopCount));
            for (int32_t i = 0; i < fill.stopCount; ++i) {
                out.u8(fill.ratios[i]);
                writeColor(out, fill.colors[i]);
            }
        } else {
            writeColor(out, fill.color);
        }
    }
    writeCount(out, pair.lineCount);
    for (uint32_t i = 0; i < pair.lineCount; ++i) {
        const DrawnLine& line = shape.lines[pair.firstLine + i];
        out.u16(line.width);
        writeColor(out, line.color);
    }
}

int indexBits(uint32_t count) { return unsignedBitsFor(count); }

// Tracks the last written pen position and the fill and line selections. A style-change record is
// written only for a segment that differs from them. Pairs must be begun before their segments,
// and end must come last.
class RecordEncoder {
public:
    RecordEncoder(BitWriter& out, const DrawnShape& shape) : out_(out), shape_(shape) {}

    void beginPair(const DrawnStyles& pair, bool first) {
        if (first) {
            writeStyleArrays(out_, shape_, pair);
        } else {
            // New arrays; the selections go to none, read with the old widths.
            out_.ub(0, 1).ub(kNewStylesWithSelections, 5);
            // The widths still in force are those of the previous pair.
            out_.ub(0, fillBits_).ub(0, lineBits_);
            writeStyleArrays(out_, shape_, pair);
        }
        fillBits_ = indexBits(pair.hasFill ? 1 : 0);
        lineBits_ = indexBits(pair.lineCount);
        out_.ub(static_cast<uint32_t>(fillBits_), 4).ub(static_cast<uint32_t>(lineBits_), 4);
        // The selections restart at zero, matching the zeroed selections just written.
        fill_ = 0;
        line_ = 0;
    }

    void segment(Point start, const DrawnSegment& s) {
        const int32_t fill = s.filled ? 1 : 0;
        uint32_t flags = 0;
        if (start != at_) flags |= kStyleMove;
        if (fill != fill_) flags |= kStyleFill0;
        if (s.line != line_) flags |= kStyleLine;
        if (flags) {
            out_.ub(0, 1).ub(flags, 5);
            if (flags & kStyleMove) {
                // The move-to coordinates are absolute, so their width comes from the start point
                // itself.
                const int bits = signedBitsFor({start.x, start.y});
                out_.ub(static_cast<uint32_t>(bits), 5).sb(start.x, bits).sb(start.y, bits);
            }
            if (flags & kStyleFill0) out_.ub(static_cast<uint32_t>(fill), fillBits_);
            if (flags & kStyleLine) out_.ub(s.line, lineBits_);
            at_ = start;
            fill_ = fill;
            line_ = s.line;
        }
        if (s.kind == DrawnSegmentKind::curve) curve(Curve{start.x, start.y, s.control.x, s.control.y, s.end.x, s.end.y, false});
        else straight(s.end);
    }

    // A zero type bit with five zero flags ends the records. The remaining bits are then flushed
    // to a whole byte.
    void end() { out_.ub(0, 6).flushBits(); }

private:
    static constexpr uint32_t kNewStylesWithSelections = kStyleNewStyles | kStyleFill0 | kStyleLine;

    static bool fits(int64_t delta) { return delta >= -kLongestEdgeDelta && delta <= kLongestEdgeDelta; }

    void straight(Point to) {
        const int64_t dx = int64_t{to.x} - at_.x;
        const int64_t dy = int64_t{to.y} - at_.y;
        if (!fits(dx) || !fits(dy)) {
            // Equal pieces, the last one ending exactly at the point.
            const int64_t longest = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
            // For dx 200000 and dy 0: longest / 65535 = 3, giving 4 pieces. The points at 50000,
            // 100000 and 150000 are written by recursion, and the last 50000 follows below.
            const int64_t pieces = longest / kLongestEdgeDelta + 1;
            const Point from = at_;
            for (int64_t k = 1; k < pieces; ++k) {
                straight(Point{static_cast<int32_t>(from.x + dx * k / pieces), static_cast<int32_t>(from.y + dy * k / pieces)});
            }
        }
        const int32_t x = to.x - at_.x;
        const int32_t y = to.y - at_.y;
        if (x == 0 && y == 0) return;
        // The width is at least 2 and is written less 2 in four bits.
        const int bits = std::max(signedBitsFor({x, y}), 2);
        out_.ub(1, 1).ub(1, 1).ub(static_cast<uint32_t>(bits - 2), 4);
        // A general line takes both deltas. Otherwise the second flag picks the vertical (1) or
        // horizontal (0) form with one delta.
        if (x != 0 && y != 0) out_.ub(1, 1).sb(x, bits).sb(y, bits);
        else if (x == 0) out_.ub(0, 1).ub(1, 1).sb(y, bits);
        else out_.ub(0, 1).ub(0, 1).sb(x, bits);
        at_ = to;
    }

    void curve(const Curve& c) {
        const int64_t deltas[4] = {int64_t{c.cx} - c.x0, int64_t{c.cy} - c.y0, int64_t{c.x1} - c.cx, int64_t{c.y1} - c.cy};
        bool small = true;
        for (int64_t d : deltas) small = small && fits(d);
        // Oversized curves are written as the two curves curveSplitHalf returns, each checked
        // again.
        if (!small) {
            Curve first, second;
            curveSplitHalf(c, first, second);
            curve(first);
            curve(second);
            return;
        }
        const int32_t d[4] = {c.cx - c.x0, c.cy - c.y0, c.x1 - c.cx, c.y1 - c.cy};
        const int bits = std::max(signedBitsFor({d[0], d[1], d[2], d[3]}), 2);
        // A curve record begins with 1 then 0, followed by the width and four deltas of the same
        // width.
        out_.ub(1, 1).ub(0, 1).ub(static_cast<uint32_t>(bits - 2), 4);
        for (int32_t v : d) out_.sb(v, bits);
        at_ = Point{c.x1, c.y1};
    }

    BitWriter& out_;
    const DrawnShape& shape_;
    int fillBits_ = 0;
    int lineBits_ = 0;
    int32_t fill_ = 0;
    uint16_t line_ = 0;
    Point at_;
};

void encode(const DrawnShape& shape, BitWriter& out) {
    RecordEncoder records(out, shape);
    DrawnStyles none;
    // With no pairs, an empty pair still writes zero-count style arrays before the records.
    if (shape.styles.empty()) records.beginPair(none, true);
    Point pen;
    const size_t count = shape.segments.size();
    for (size_t p = 0; p < shape.styles.size(); ++p) {
        records.beginPair(shape.styles[p], p == 0);
        const size_t last = p + 1 < shape.styles.size() ? shape.styles[p + 1].firstSegment : count;
        // Pen moves made before the first pair count too.
        for (size_t i = p == 0 ? 0 : shape.styles[p].firstSegment; i < last; ++i) {
            const DrawnSegment& s = shape.segments[i];
            // Moves write nothing here; the next edge's start then differs from the encoder's
            // position and triggers a move-to.
            if (s.kind != DrawnSegmentKind::move) records.segment(pen, s);
            pen = s.end;
        }
    }
    // An open fill is drawn closed.
    if (shape.fillOpen && shape.pen != shape.pathStart) {
        DrawnSegment close;
        close.kind = DrawnSegmentKind::line;
        close.filled = true;
        close.end = shape.pathStart;
        records.segment(shape.pen, close);
    }
    records.end();
}

}  // namespace

DrawnFill solidDrawnFill(PackedRGBA color) {
    DrawnFill fill;
    fill.color = color;
    return fill;
}

// An open fill is closed first, so each path ends at its own start.
bool beginDrawnFill(DrawnShape& shape, const DrawnFill& fill) {
    if (shape.fillOpen && !endDrawnFill(shape)) return false;
    if (!openPair(shape, &fill)) return false;
    shape.fillOpen = true;
    // The path begins where the pen is; the closing edge comes back here.
    shape.pathStart = shape.pen;
    return true;
}

bool endDrawnFill(DrawnShape& shape) {
    if (!shape.fillOpen) return true;
    if (!closePath(shape)) return false;
    shape.fillOpen = false;
    // Marked changed even when no edge was added, since fillOpen alters the encoding.
    changed(shape);
    return true;
}

bool setDrawnLine(DrawnShape& shape, const DrawnLine* line) {
    // This always succeeds. The new outline joins the last pair only when currentLine first draws
    // with it.
    shape.hasLine = line != nullptr;
    if (line) shape.line = *line;
    shape.lineIndex = 0;
    // The outline is added to the pair when it is first drawn with; an unchanged one is
    // the pair's last line still.
    if (line && !shape.styles.empty()) {
        const DrawnStyles& pair = shape.styles.back();
        if (pair.lineCount > 0 && shape.lines[pair.firstLine + pair.lineCount - 1] == *line) {
            shape.lineIndex = static_cast<uint16_t>(pair.lineCount);
        }
    }
    return true;
}

bool moveDrawnPen(DrawnShape& shape, Point to) {
    to = held(to);
    // An open fill's path is closed at the old position before the new path begins at to.
    if (shape.fillOpen && !closePath(shape)) return false;
    DrawnSegment move;
    move.end = to;
    if (!addSegment(shape, move)) return false;
    shape.pathStart = to;
    return true;
}

bool drawLine(DrawnShape& shape, Point to) { return addEdge(shape, DrawnSegmentKind::line, Point{}, held(to)); }

bool drawCurve(DrawnShape& shape, Point control, Point to) {
    return addEdge(shape, DrawnSegmentKind::curve, held(control), held(to));
}

void clearDrawnShape(DrawnShape& shape) {
    shape.styles.clear();
    shape.lines.clear();
    shape.segments.clear();
    shape.pen = shape.pathStart = Point{};
    shape.fillOpen = false;
    shape.hasLine = false;
    shape.line = DrawnLine{};
    shape.lineIndex = 0;
    shape.bounds = Rect{};
    changed(shape);
}

// Moves alone never touch the bounds, so a drawing of only moves counts as empty.
bool isDrawnShapeEmpty(const DrawnShape& shape) { return shape.bounds.isEmpty(); }

const std::vector<uint8_t>* drawnShapeBytes(DrawnShape& shape) {
    if (shape.encoded) return &shape.bytes;
    BitWriter out;
    bool ok = whileMemoryLasts([&] {
        // The reserve is only a capacity estimate. After a memory failure, encoded stays false and
        // the next call tries again.
        out.reserve(shape.segments.size() * 6 + 64);
        encode(shape, out);
        shape.bytes = out.take();
    });
    if (!ok) return nullptr;
    shape.encoded = true;
    return &shape.bytes;
}

}  // namespace vexa
