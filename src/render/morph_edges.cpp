// Morph shapes at a ratio: the start records drive the build, and every start edge is
// paired with the next edge of the end records; points interpolate between the two.
#include "render/geometry.h"
#include "render/shape_parser.h"

namespace vexa {

namespace {

Point morphPoint(Point start, Point end, Fixed ratio) { return interpolatePoint(start, end, ratio); }

// The next edge of the end shape: one more record is read when the first is not an edge.
ShapeRecord nextEndEdge(ShapeRecordReader& endShape) {
    ShapeRecord record = readShapeRecord(endShape);
    if (record.kind != ShapeRecordKind::edge) record = readShapeRecord(endShape);
    return record;
}

// A start edge paired with the next end edge, both interpolated by the ratio.
Curve morphCurve(ShapeParser& p, const ShapeRecord& record, void* context) {
    auto& endShape = *static_cast<ShapeRecordReader*>(context);
    const Matrix& matrix = p.params->matrix;
    Fixed t = p.ratio;
    ShapeRecord target = nextEndEdge(endShape);
    // Without a matching end edge the start edge is drawn unchanged.
    if (target.kind != ShapeRecordKind::edge) target = record;
    Point start = transformPoint(matrix, morphPoint(record.start, target.start, t));
    Point end = transformPoint(matrix, morphPoint(record.end, target.end, t));
    if (record.isLine && target.isLine) return curveFromLine(start, end);
    Point control = transformPoint(matrix, morphPoint(record.control, target.control, t));
    return Curve{start.x, start.y, control.x, control.y, end.x, end.y, false};
}

}  // namespace

bool buildMorphEdges(RenderPools& pools, const ShapeSource& source, const ShapeBuildParams& params,
                     uint16_t ratio, ShapeEdges& out) {
    ShapeParser p(pools, out, params, source);
    p.morph = true;
    p.rgba = true;
    p.ratio = ratio;
    TagReader& in = p.records.reader;
    uint32_t offset = in.readU32();
    int64_t endPosition = static_cast<int64_t>(in.pos) + offset;
    ShapeRecordReader endShape;
    int32_t size = p.records.reader.size;
    // An offset past the bytes leaves the end shape empty (past the end).
    endShape.reader = TagReader(source.data, size, source.version,
                                endPosition > size ? size + 1 : static_cast<int32_t>(endPosition));
    if (!readStyleArrays(p)) return false;
    readStyleBits(p.records);
    readStyleBits(endShape);
    return readShapeRecords(p, morphCurve, &endShape);
}

}  // namespace vexa
