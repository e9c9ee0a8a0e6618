// Shapes and glyph outlines to edges: the record loop, fill selection and strokes.
#include "base/memory_pools.h"
#include "render/geometry.h"
#include "render/shape_parser.h"

namespace vexa {

namespace {

// Picks the paints and rule for the edges that follow from the current fill indexes. maskSides is
// taken before any swap, so it still tells which original side was inside.
void selectFills(ShapeParser& p) {
    Paint* fill0 = p.fills[p.fill0];
    Paint* fill1 = p.fills[p.fill1];
    p.maskSides = static_cast<uint8_t>((fill0 ? 1 : 0) | (fill1 ? 2 : 0));
    // A paint on the fill1 side only is moved to fill0, because handleEdge skips any edge whose
    // fill0 is null.
    if (!fill0 && fill1) {
        fill0 = fill1;
        fill1 = nullptr;
    }
    // With the same paint on both sides, kRuleToggleBoth would toggle it twice at one x and
    // cancel, so only one side is kept.
    if (p.morph && fill1 == fill0) fill1 = nullptr;
    EdgeBuilder& b = p.builder;
    b.fill0 = fill0;
    b.fill1 = fill1;
    if (p.params->maskPaint) {
        // Mask layers count windings of one mask paint (see drawCurve).
        b.fill1 = nullptr;
        b.rule = kRuleWinding;
    } else {
        // Example: fills 3 and 5 both set give kRuleToggleBoth; only one fill in a glyph (winding
        // set) gives kRuleWinding, in a plain shape kRuleToggleOne.
        b.rule = (fill0 && fill1) ? kRuleToggleBoth : (p.winding ? kRuleWinding : kRuleToggleOne);
    }
}

// Any open stroke is closed first, so segments never carry over into the new line style. Index 0,
// an entry without a paint (lines dropped by readStyleArrays) or a morph width of zero or less
// leaves no stroke open.
void selectLine(ShapeParser& p) {
    endStroke(p.stroker);
    if (p.line == 0) return;
    const LineStyleEntry& entry = p.lines[p.line];
    if (!entry.paint) return;  // lines dropped (fills only, mask layer)
    if (p.morph && entry.width <= 0) return;
    beginStroke(p.stroker, entry.width, entry.paint);
}

// A shape edge on the device: it starts where the previous one ended.
Curve shapeCurve(ShapeParser& p, const ShapeRecord& record, void*) {
    const Matrix& matrix = p.params->matrix;
    // The start is the device point already held, not a retransformed twips point, so consecutive
    // edges join exactly.
    Point start = p.device;
    Point end = transformPoint(matrix, record.end);
    if (record.isLine) return curveFromLine(start, end);
    Point control = transformPoint(matrix, record.control);
    return Curve{start.x, start.y, control.x, control.y, end.x, end.y, false};
}

}  // namespace

ShapeParser::ShapeParser(RenderPools& pools_, ShapeEdges& out_, const ShapeBuildParams& params_,
                         const ShapeSource& source)
    : pools(&pools_), out(&out_), params(&params_) {
    // A null data pointer is read as zero bytes.
    records.reader = TagReader(source.data, source.data ? source.size : 0, source.version);
    builder.pools = pools;
    builder.shape = out;
    builder.needsClip = boundsNeedClip(params->deviceBounds);
    stroker.builder = &builder;
    stroker.samplingFactor = params->samplingFactor;
    // The device point starts as the image of the twips origin.
    device = transformPoint(params->matrix, {0, 0});
}

ShapeParser::~ShapeParser() {
    // Only tables that sizeTable allocated are freed; the in-place arrays belong to the parser.
    if (fills != fillsInPlace) engineFree(fills);
    if (lines != linesInPlace) engineFree(lines);
}

bool applyStyleChange(ShapeParser& p, const ShapeRecord& record) {
    uint32_t flags = record.flags;
    // The move is applied before the indexes, and the indexes are checked only after any new
    // arrays are read, so they are tested against the counts of the arrays they select from.
    if (flags & kStyleMove) p.device = transformPoint(p.params->matrix, p.records.current);
    if (flags & kStyleFill0) p.fill0 = record.fill0;
    if (flags & kStyleFill1) p.fill1 = record.fill1;
    if (flags & kStyleLine) p.line = record.line;
    bool newStyles = (flags & kStyleNewStyles) != 0;
    if (newStyles) {
        endStroke(p.stroker);
        // styleBase grows by each array pair's size so paint order keeps rising: after 3 fills and
        // 2 lines the next array's first fill gets order 6.
        p.styleBase += p.fillCount + p.lineCount;
        if (!readStyleArrays(p)) return false;
        readStyleBits(p.records);
    }
    // Out-of-range indexes fall back to 0, meaning none. Example: with 2 fills, an index of 5
    // becomes 0.
    if (p.fill0 > p.fillCount || p.fill0 < 0) p.fill0 = 0;
    if (p.fill1 > p.fillCount || p.fill1 < 0) p.fill1 = 0;
    if (p.line > p.lineCount || p.line < 0) p.line = 0;
    // Builder and stroker state stays as it is unless its indexes or the arrays changed.
    if (newStyles || (flags & (kStyleFill0 | kStyleFill1))) selectFills(p);
    if (newStyles || (flags & kStyleLine)) selectLine(p);
    return true;
}

bool readShapeRecords(ShapeParser& p, EdgeCurveMaker edgeCurve, void* context) {
    for (;;) {
        ShapeRecord record = readShapeRecord(p.records);
        if (record.kind == ShapeRecordKind::end) break;
        if (record.kind == ShapeRecordKind::styleChange) {
            if (!applyStyleChange(p, record)) {
                // The stroke is closed even on failure, so no segment is left half built.
                endStroke(p.stroker);
                return false;
            }
            continue;
        }
        Curve curve = edgeCurve(p, record, context);
        drawCurve(p, curve);
        // The next shapeCurve starts from this curve's end.
        p.device = {curve.x1, curve.y1};
    }
    endStroke(p.stroker);
    // False when any read overran the bytes, even though the loop ended on an end record.
    return !p.records.pastEnd();
}

void drawCurve(ShapeParser& p, const Curve& curve) {
    if (p.builder.fill0) {
        if (!p.params->maskPaint) {
            addEdge(p.builder, curve);
        } else if (p.maskSides != 3) {
            // An edge with the mask on both sides changes nothing; one with it only on the
            // fill1 side is turned round so every outline winds the same way.
            addEdge(p.builder, p.maskSides == 2 ? curveReverse(curve) : curve);
        }
    }
    // Strokes see every curve while a line is open, whether or not a fill is selected.
    if (p.stroker.open) strokeSegment(p.stroker, curve);
}

bool buildShapeEdges(RenderPools& pools, const ShapeSource& source, const ShapeBuildParams& params,
                     ShapeEdges& out) {
    ShapeParser p(pools, out, params, source);
    // Only kTagShape3 colors carry alpha.
    p.rgba = source.tagCode == kTagShape3;
    // Style arrays come before the index widths, which come before the records, so this order
    // follows the bytes.
    if (!readStyleArrays(p)) return false;
    readStyleBits(p.records);
    return readShapeRecords(p, shapeCurve, nullptr);
}

bool buildGlyphEdges(RenderPools& pools, const ShapeSource& glyph, const Matrix& matrix, Paint* paint,
                     int32_t samplingFactor, ShapeEdges& out) {
    ShapeBuildParams params;
    params.matrix = matrix;
    params.samplingFactor = samplingFactor;
    // The other parameters keep their defaults: no color transform, no mask paint, no bitmaps.
    return buildGlyphEdges(pools, glyph, params, paint, out);
}

// Glyphs have no style arrays: fill 1 is the single paint. With a null paint fillCount is 0, so
// applyStyleChange resets every fill index to none.
bool buildGlyphEdges(RenderPools& pools, const ShapeSource& glyph, const ShapeBuildParams& params, Paint* paint,
                     ShapeEdges& out) {
    ShapeParser p(pools, out, params, glyph);
    p.winding = true;
    if (params.maskPaint) paint = params.maskPaint;
    p.fills[1] = paint;
    p.fillCount = paint ? 1 : 0;
    readStyleBits(p.records);
    return readShapeRecords(p, shapeCurve, nullptr);
}

}  // namespace vexa
