/*
 * Turns each stroked segment into outline pieces added to the shared EdgeBuilder. strokeSegment
 * snaps axis-aligned lines, then takes one of two paths. The wide path splits bulging curves and
 * offsets them by half the width along each end's normal. The thin path splits curves until they
 * run one way and shifts them by 1 to 3 sub-pixels along one axis. connect and remember track the
 * previous end's two sides so pieces are bridged by round joins (wide) or straight edges (thin),
 * and finishPath closes or caps the path. Segments must come between beginStroke and endStroke,
 * and endStroke flushes the last path.
 */
#include "render/stroker.h"

#include "render/geometry.h"

namespace vexa {

namespace {

// Wide curves are halved at most 5 levels deep, which gives at most 32 pieces.
constexpr int32_t kWideSplitDepth = 5;
// Thin curves split until their pieces are simple; this only bounds malformed input.
constexpr int32_t kThinSplitGuard = 32;

Point add(Point a, Point b) { return {wrapAdd(a.x, b.x), wrapAdd(a.y, b.y)}; }
Point sub(Point a, Point b) { return {wrapSub(a.x, b.x), wrapSub(a.y, b.y)}; }
Point midpoint(Point a, Point b) { return {halfSum(a.x, b.x), halfSum(a.y, b.y)}; }
int32_t magnitude(int32_t v) { return v < 0 ? wrapNeg(v) : v; }

Point startOf(const Curve& c) { return {c.x0, c.y0}; }
Point controlOf(const Curve& c) { return {c.cx, c.cy}; }
Point endOf(const Curve& c) { return {c.x1, c.y1}; }

// The trailing false marks the result as a curve, not a line, even when its points are collinear.
Curve curveOf(Point start, Point control, Point end) {
    return Curve{start.x, start.y, control.x, control.y, end.x, end.y, false};
}

// Adds one outline piece with the line paint and the winding rule.
void emit(Stroker& s, const Curve& c) {
    // Saves the builder's two fills and rule, adds the edge with the stroke paint on one side and
    // the winding rule, then restores them. Edges the builder adds afterwards keep their own
    // settings.
    EdgeBuilder& b = *s.builder;
    Paint* fill0 = b.fill0;
    Paint* fill1 = b.fill1;
    uint8_t rule = b.rule;
    b.fill0 = s.paint;
    b.fill1 = nullptr;
    b.rule = kRuleWinding;
    addEdge(b, c);
    b.fill0 = fill0;
    b.fill1 = fill1;
    b.rule = rule;
}

void emitLine(Stroker& s, Point from, Point to) { emit(s, curveFromLine(from, to)); }

// A round join or cap from a to b around centre p: arcs of at most 45 degrees when the
// turn is between 1 and 180 degrees, else a straight edge.
void roundJoin(Stroker& s, Point a, Point b, Point p) {
    // Points at most 4 apart by pointDistanceFast are bridged by the straight edge at the end.
    if (pointDistanceFast(a, b) > 4) {
        Fixed alpha = pointAngle(p, a);
        Fixed beta = pointAngle(p, b);
        while (alpha < beta) alpha += 360 * kDegree;
        Fixed sweep = alpha - beta;
        // Sweeps of 1 degree or less, or over 180 degrees, fall through to a straight edge.
        if (sweep > kDegree && sweep <= 180 * kDegree) {
            // Rounds up: a 100-degree sweep gives 3 pieces of about 33.3 degrees each.
            int32_t pieces = (sweep + 45 * kDegree - 1) / (45 * kDegree);
            Fixed step = sweep / pieces;
            // Each control point sits where neighbouring tangents meet, at half width / cos(step /
            // 2) from p. The midpoint of two such controls lies back on the circle of radius half
            // width, so it serves as a piece's end.
            int32_t radius = fixedDiv(s.width / 2, fixedCos(step / 2));
            Point from = a;
            Point control = polarPoint(radius, alpha - step / 2, p);
            for (int32_t i = 0; i < pieces; ++i) {
                Point next = polarPoint(radius, alpha - step / 2 - (i + 1) * step, p);
                // The last piece ends exactly on b despite rounding in polarPoint.
                Point to = i == pieces - 1 ? b : midpoint(control, next);
                emit(s, curveOf(from, control, to));
                from = to;
                control = next;
            }
            return;
        }
    }
    emitLine(s, a, b);
}

// Joins a new piece to the path, or remembers it as the first.
void connect(Stroker& s, Point start, Point plus, Point minus) {
    // The first piece's start and sides are kept for finishPath to close or cap, and nothing is
    // emitted yet.
    if (!s.hasSegment) {
        s.hasSegment = true;
        s.firstStart = start;
        s.firstPlus = plus;
        s.firstMinus = minus;
        return;
    }
    // Bridges the previous end sides to this start's sides, minus to minus forwards and plus to
    // plus backwards. This matches the sides themselves, whose minus side runs start to end and
    // plus side end to start.
    if (s.wide) {
        roundJoin(s, s.lastMinus, minus, start);
        roundJoin(s, plus, s.lastPlus, start);
    } else {
        emitLine(s, s.lastMinus, minus);
        emitLine(s, plus, s.lastPlus);
    }
}

void remember(Stroker& s, Point end, Point plus, Point minus) {
    s.lastEnd = end;
    s.lastPlus = plus;
    s.lastMinus = minus;
}

// The curve offset by n at the start and m at the end, its control point from the leg
// of the shorter side scaled by the ratio of the chords.
Curve offsetCurve(const Curve& c, Point n, Point m) {
    Point start = startOf(c), control = controlOf(c), end = endOf(c);
    Point offsetStart = add(start, n);
    Point offsetEnd = add(end, m);
    Point chord = sub(end, start);
    Point offsetChord = sub(offsetEnd, offsetStart);
    int32_t sourceLength = vectorLength(chord.x, chord.y);
    // Example: chord 100 and offset chord 120 give ratio 1.2, which stretches the chosen leg. A
    // zero-length chord leaves the leg unscaled.
    Fixed ratio = sourceLength > 0 ? fixedDiv(vectorLength(offsetChord.x, offsetChord.y), sourceLength) : kFixedOne;
    Point firstLeg = sub(control, start);
    Point lastLeg = sub(control, end);
    Point offsetControl = fastLength(lastLeg.x, lastLeg.y) < fastLength(firstLeg.x, firstLeg.y)
                              ? add(offsetEnd, scalePoint(lastLeg, ratio))
                              : add(offsetStart, scalePoint(firstLeg, ratio));
    return curveOf(offsetStart, offsetControl, offsetEnd);
}

void widePiece(Stroker& s, const Curve& c) {
    Point start = startOf(c), control = controlOf(c), end = endOf(c);
    // A control point equal to an end gives a zero leg, so the chord supplies that end's direction
    // instead.
    Point firstLeg = control == start ? sub(end, start) : sub(control, start);
    Point lastLeg = control == end ? sub(end, start) : sub(end, control);
    int32_t half = s.width / 2;
    // Normals (dy, -dx) are scaled to half the width. Example: a leg (10, 0) at width 8 gives n =
    // (0, -4). n and m differ when the curve turns.
    Point n = setVectorLength({firstLeg.y, wrapNeg(firstLeg.x)}, half);
    Point m = setVectorLength({lastLeg.y, wrapNeg(lastLeg.x)}, half);
    Point minusN{wrapNeg(n.x), wrapNeg(n.y)};
    Point minusM{wrapNeg(m.x), wrapNeg(m.y)};
    connect(s, start, add(start, n), add(start, minusN));
    // Lines get straight sides and curves get offset copies. In both, the plus side is emitted end
    // to start and the minus side start to end.
    if (c.isLine) {
        emitLine(s, add(end, m), add(start, n));
        emitLine(s, add(start, minusN), add(end, minusM));
    } else {
        emit(s, curveReverse(offsetCurve(c, n, m)));
        emit(s, offsetCurve(c, minusN, minusM));
    }
    remember(s, end, add(end, m), add(end, minusM));
}

void wideSegment(Stroker& s, const Curve& c, int32_t depth) {
    if (!c.isLine && depth < kWideSplitDepth) {
        int32_t flatness = curveFlatness(c);
        // Splits only when flatness exceeds 6 and the chord is shorter than twice the flatness,
        // that is, when the curve bulges a lot for its span. The 64-bit product avoids overflow.
        if (flatness > 6 && fastLength(wrapSub(c.x1, c.x0), wrapSub(c.y1, c.y0)) < 2 * static_cast<int64_t>(flatness)) {
            Curve first, second;
            curveSplitHalf(c, first, second);
            wideSegment(s, first, depth + 1);
            wideSegment(s, second, depth + 1);
            return;
        }
    }
    widePiece(s, c);
}

bool between(int32_t v, int32_t a, int32_t b) { return a < b ? (a <= v && v <= b) : (b <= v && v <= a); }

// Shallow segments (|dx| >= |dy|) shift their sides in y and steep ones in x. Width 1 uses offsets
// 0 and 1, and width 2 uses -1 and 1.
void thinPiece(Stroker& s, const Curve& c) {
    int32_t dx = wrapSub(c.x1, c.x0);
    int32_t dy = wrapSub(c.y1, c.y0);
    bool shallow = magnitude(dx) >= magnitude(dy);
    int32_t low = 0, high = 1;
    if (s.width == 2) {
        low = -1;
        high = 1;
    } else if (s.width == 3) {
        // Width 3 uses -1..2 when moving towards +x (shallow) or -y (steep), and -2..1 otherwise.
        bool forwards = shallow ? dx > 0 : dy < 0;
        low = forwards ? -1 : -2;
        high = forwards ? 2 : 1;
    }
    Point lowOffset = shallow ? Point{0, low} : Point{low, 0};
    Point highOffset = shallow ? Point{0, high} : Point{high, 0};
    // The plus side lies along the normal (dy, -dx), as for wide strokes.
    bool highIsPlus = shallow ? dx < 0 : dy > 0;
    Point plus = highIsPlus ? highOffset : lowOffset;
    Point minus = highIsPlus ? lowOffset : highOffset;
    Point start = startOf(c), control = controlOf(c), end = endOf(c);
    connect(s, start, add(start, plus), add(start, minus));
    // Both sides are the whole curve translated, control point included, so no offset
    // approximation is needed.
    Curve plusSide{wrapAdd(c.x0, plus.x), wrapAdd(c.y0, plus.y), wrapAdd(control.x, plus.x),
                   wrapAdd(control.y, plus.y), wrapAdd(c.x1, plus.x), wrapAdd(c.y1, plus.y), c.isLine};
    Curve minusSide{wrapAdd(c.x0, minus.x), wrapAdd(c.y0, minus.y), wrapAdd(control.x, minus.x),
                    wrapAdd(control.y, minus.y), wrapAdd(c.x1, minus.x), wrapAdd(c.y1, minus.y), c.isLine};
    emit(s, curveReverse(plusSide));
    emit(s, minusSide);
    remember(s, end, add(end, plus), add(end, minus));
}

void thinSegment(Stroker& s, const Curve& c, int32_t depth) {
    // Splits while the curve is not flat (flatness > 2) and either changes between shallow and
    // steep from its first leg to its last, or has its control point outside the box of its ends.
    // The depth guard stops the recursion.
    if (!c.isLine && depth < kThinSplitGuard && curveFlatness(c) > 2) {
        bool firstShallow = magnitude(wrapSub(c.cx, c.x0)) >= magnitude(wrapSub(c.cy, c.y0));
        bool lastShallow = magnitude(wrapSub(c.x1, c.cx)) >= magnitude(wrapSub(c.y1, c.cy));
        bool monotonic = between(c.cx, c.x0, c.x1) && between(c.cy, c.y0, c.y1);
        if (firstShallow != lastShallow || !monotonic) {
            Curve first, second;
            curveSplitHalf(c, first, second);
            thinSegment(s, first, depth + 1);
            thinSegment(s, second, depth + 1);
            return;
        }
    }
    thinPiece(s, c);
}

// Straight axis-aligned lines of the common widths are moved onto pixel centres (odd
// widths) or pixel boundaries (even widths) so they stay crisp.
Curve snapToPixels(const Stroker& s, Curve c) {
    // Example at sampling factor 4 and width 4: mode 1 moves x = 13 to (13 & ~3) | 2 = 14, offset
    // 2 into its 4-sub-pixel cell.
    if (!c.isLine) return c;
    bool vertical = c.x0 == c.x1;
    bool horizontal = c.y0 == c.y1;
    // Points and diagonal lines make both flags equal and are left alone.
    if (vertical == horizontal) return c;
    int64_t length = vertical ? static_cast<int64_t>(c.y1) - c.y0 : static_cast<int64_t>(c.x1) - c.x0;
    if (length < 0) length = -length;
    int32_t w = s.width;
    int32_t mode = 0;  // 1: (v & ~3) | 2, 2: (v + 2) & ~3, 3: v | 1, 4: (v + 1) & ~1
    // Only lines longer than 3 pixels snap: 12 sub-pixels at factor 4, 6 at factor 2.
    if (s.samplingFactor == 4 && length > 12) {
        if (w == 4 || w == 12) mode = 1;
        else if (w == 8) mode = 2;
    } else if (s.samplingFactor == 2 && length > 6) {
        if (w == 2 || w == 6) mode = 3;
        else if (w == 4) mode = 4;
    }
    if (mode == 0) return c;
    auto snap = [mode](int32_t v) {
        switch (mode) {
        case 1: return (v & ~3) | 2;
        case 2: return wrapAdd(v, 2) & ~3;
        case 3: return v | 1;
        default: return wrapAdd(v, 1) & ~1;
        }
    };
    if (vertical) {
        // The control point moves with the ends so the snapped line stays straight.
        c.x0 = c.x1 = c.cx = snap(c.x0);
    } else {
        c.y0 = c.y1 = c.cy = snap(c.y0);
    }
    return c;
}

// Ends the current path: joins it to its start when closed, else caps both ends.
void finishPath(Stroker& s) {
    if (!s.hasSegment) return;
    // Closure is judged on the given, unsnapped points.
    bool closed = s.lastGiven == s.firstGiven;
    if (closed) {
        if (s.wide) {
            roundJoin(s, s.lastMinus, s.firstMinus, s.firstStart);
            roundJoin(s, s.firstPlus, s.lastPlus, s.firstStart);
        } else {
            emitLine(s, s.lastMinus, s.firstMinus);
            emitLine(s, s.firstPlus, s.lastPlus);
        }
    } else if (s.wide) {
        // Open paths are capped at both ends, each cap crossing from one side to the other in the
        // outline's direction.
        roundJoin(s, s.lastMinus, s.lastPlus, s.lastEnd);
        roundJoin(s, s.firstPlus, s.firstMinus, s.firstStart);
    } else {
        emitLine(s, s.lastMinus, s.lastPlus);
        emitLine(s, s.firstPlus, s.firstMinus);
    }
    // Clearing hasSegment makes the next segment start a fresh path with new first sides.
    s.hasSegment = false;
}

}  // namespace

void beginStroke(Stroker& s, int32_t width, Paint* paint) {
    // Widths under the sampling factor are raised to it. Widths above 3 sub-pixels take the wide
    // path.
    s.width = width < s.samplingFactor ? s.samplingFactor : width;
    s.wide = s.width > 3;
    s.paint = paint;
    s.open = true;
    s.hasSegment = false;
}

void strokeSegment(Stroker& s, const Curve& curve) {
    // Segments outside beginStroke and endStroke are ignored.
    if (!s.open) return;
    Point start = startOf(curve);
    // A curve collapsed to one point adds nothing and leaves lastGiven unchanged, so the next
    // segment can still connect.
    if (start == controlOf(curve) && start == endOf(curve)) return;
    // A gap finishes the current path, with caps or closure, before this segment starts a new one.
    if (s.hasSegment && start != s.lastGiven) finishPath(s);
    if (!s.hasSegment) s.firstGiven = start;
    Curve snapped = snapToPixels(s, curve);
    if (s.wide) wideSegment(s, snapped, 0);
    else thinSegment(s, snapped, 0);
    // Stores the unsnapped end so continuity and closure compare the caller's coordinates.
    s.lastGiven = endOf(curve);
}

void endStroke(Stroker& s) {
    if (!s.open) return;
    finishPath(s);
    s.open = false;
}

}  // namespace vexa
