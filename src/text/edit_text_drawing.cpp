#include "text/edit_text_drawing.h"

#include <algorithm>

#include "render/geometry.h"
#include "text/character_codes.h"
#include "text/edit_text_layout.h"
#include "text/edit_text_record.h"

namespace vexa {

namespace {

constexpr int32_t kBorderWidth = 20;  // twips: a pixel at the field's own scale

struct FieldPaints {
    RenderPools& pools;
    ShapeEdges& out;
    const ShapeBuildParams& params;
    uint32_t count = 0;

    // A solid paint above those made before; the mask paint for a mask layer.
    Paint* make(PackedRGBA color) {
        if (params.maskPaint) return params.maskPaint;
        Paint* paint = newPaint(pools, out);
        if (!paint) return nullptr;
        setSolidColor(*paint, color, params.colorTransform);
        paint->order = count++;
        return paint;
    }
};

void addRectangle(EdgeBuilder& builder, const Matrix& matrix, const Rect& r, bool reversed) {
    Point corners[4] = {{r.xmin, r.ymin}, {r.xmax, r.ymin}, {r.xmax, r.ymax}, {r.xmin, r.ymax}};
    for (Point& corner : corners) corner = transformPoint(matrix, corner);
    for (int32_t i = 0; i < 4; ++i) {
        const Point from = corners[reversed ? (4 - i) % 4 : i];
        const Point to = corners[reversed ? (3 - i) : (i + 1) % 4];
        addEdge(builder, curveFromLine(from, to));
    }
}

EdgeBuilder builderFor(RenderPools& pools, ShapeEdges& out, const ShapeBuildParams& params, Paint* paint) {
    EdgeBuilder builder;
    builder.pools = &pools;
    builder.shape = &out;
    builder.needsClip = boundsNeedClip(params.deviceBounds);
    builder.fill0 = paint;
    builder.rule = kRuleWinding;
    return builder;
}

void drawBackgroundAndBorder(FieldPaints& paints, const EditText& field) {
    const Rect& b = field.bounds;
    if (b.xmax <= b.xmin || b.ymax <= b.ymin) return;
    if (field.flags & kEditDrawBackground) {
        if (Paint* paint = paints.make(field.backgroundColor)) {
            EdgeBuilder builder = builderFor(paints.pools, paints.out, paints.params, paint);
            addRectangle(builder, paints.params.matrix, b, false);
        }
    }
    if (field.flags & kEditBorder) {
        if (Paint* paint = paints.make(field.borderColor)) {
            // The bounds less the inside: a frame a pixel wide.
            EdgeBuilder builder = builderFor(paints.pools, paints.out, paints.params, paint);
            addRectangle(builder, paints.params.matrix, b, false);
            Rect inside{b.xmin + kBorderWidth, b.xmax - kBorderWidth, b.ymin + kBorderWidth, b.ymax - kBorderWidth};
            if (inside.xmax > inside.xmin && inside.ymax > inside.ymin) {
                addRectangle(builder, paints.params.matrix, inside, true);
            }
        }
    }
}

void drawLine(FieldFont& font, GlyphTarget& target, const Matrix& textToDevice, const EditText& field,
              const TextLine& line, int32_t top, Paint* paint) {
    const int32_t baseline = top + line.ascent;
    int64_t x = int64_t{line.x} - field.hscroll;
    int32_t fromStart = 0;
    for (int32_t i = line.start; i < line.start + line.count; ++i) {
        const uint16_t unit = field.units[static_cast<size_t>(i)];
        if (isLineEnd(unit)) break;
        const int32_t width = unit == 9 ? tabAdvance(font, fromStart) : unitWidth(font, unit);
        if (unit != 9 && x >= field.textArea.xmin && x + width <= field.textArea.xmax) {
            const uint16_t shown = shownUnit(font, unit);
            if (font.outlines) {
                const uint16_t glyph = glyphForCode(font.view, shown);
                if (glyph != kNoGlyph) {
                    font.embedded.drawGlyph(target, glyph, static_cast<int32_t>(x), baseline, textToDevice, paint);
                }
            } else {
                const uint16_t code = field.version >= 6 ? shown : unicodeOfCode(shown, false, font.view.shiftJis);
                PlacedGlyph placed;
                if (font.device.placeCode(code, static_cast<int32_t>(x), baseline, textToDevice, placed)) {
                    font.device.glyphEdges(target, placed, paint);
                }
            }
        }
        x += width;
        fromStart += width;
    }
}

}  // namespace

void buildEditTextEdges(RenderPools& pools, EditText& field, const ShapeBuildParams& params, ShapeEdges& out) {
    layoutEditText(field);
    FieldPaints paints{pools, out, params};
    drawBackgroundAndBorder(paints, field);

    FieldFont font;
    if (!selectFieldFont(font, field) || field.lines.empty()) return;
    Paint* paint = paints.make(field.format.color);
    if (!paint) return;
    GlyphTarget target;
    target.pools = &pools;
    target.out = &out;
    target.params = params;
    const Matrix textToDevice = params.matrix;

    const int32_t count = static_cast<int32_t>(field.lines.size());
    const int32_t first = std::clamp(field.scroll, 0, count - 1);
    const int32_t firstTop = field.lines[static_cast<size_t>(first)].top;
    for (int32_t i = first; i < count; ++i) {
        const TextLine& line = field.lines[static_cast<size_t>(i)];
        const int64_t top = int64_t{field.textArea.ymin} + line.top - firstTop;
        if (top + line.ascent + line.descent > field.textArea.ymax) break;
        drawLine(font, target, textToDevice, field, line, static_cast<int32_t>(top), paint);
    }
}

}  // namespace vexa
