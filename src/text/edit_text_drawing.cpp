/*
 * Builds the filled edges that draw an edit text field, in paint order: the background, the border
 * frame, then for each line that fits the text area its selection highlight, glyphs and any
 * underline, and last the caret. Every paint comes from FieldPaints, whose counter gives each new
 * paint a higher order, so what is made later draws above what came before. buildEditTextEdges
 * lays the field out first and then reads the lines, scroll, hscroll and selection. A glyph's x is
 * its line's x less hscroll, and line tops are shifted so the first visible line sits at the text
 * area's top. Glyphs that reach past the text area's sides are clipped to its corners in device
 * space, while rectangles are cut to the area in field space.
 */
#include "text/edit_text_drawing.h"

#include <algorithm>

#include "render/edge_clip.h"
#include "render/geometry.h"
#include "text/character_codes.h"
#include "text/edit_text_layout.h"
#include "text/edit_text_pointer.h"
#include "text/edit_text_record.h"

namespace vexa {

namespace {

// The same 20 twips is the height of an underline. For the border frame, bounds of 40 twips or
// less across leave no inside.
constexpr int32_t kBorderWidth = 20;  // twips: a pixel at the field's own scale
constexpr PackedRGBA kSelectionColor = 0xFF000000;
constexpr PackedRGBA kSelectedTextColor = 0xFFFFFFFF;

// Hands out the paints for one field. count starts at zero and grows with each paint made, so the
// order of make calls is the stacking order. With a mask paint, every call returns that one paint
// and count does not change.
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

// Adds the closed outline of r mapped by matrix. reversed walks the corners as 0, 3, 2, 1, the
// opposite way round, so under the winding rule a reversed rectangle inside a forward one cancels
// it and leaves a hole.
void addRectangle(EdgeBuilder& builder, const Matrix& matrix, const Rect& r, bool reversed) {
    Point corners[4] = {{r.xmin, r.ymin}, {r.xmax, r.ymin}, {r.xmax, r.ymax}, {r.xmin, r.ymax}};
    for (Point& corner : corners) corner = transformPoint(matrix, corner);
    for (int32_t i = 0; i < 4; ++i) {
        const Point from = corners[reversed ? (4 - i) % 4 : i];
        const Point to = corners[reversed ? (3 - i) : (i + 1) % 4];
        addEdge(builder, curveFromLine(from, to));
    }
}

// Each builder fills with one paint under the winding rule, and it clips only when boundsNeedClip
// says the device bounds call for it.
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
    // Empty or inverted bounds draw neither background nor border.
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
            // The inside is inset by 20 twips on every side. When the bounds are 40 twips or less
            // in either direction the inside is empty, the hole is skipped, and the border paint
            // fills the whole bounds.
            Rect inside{b.xmin + kBorderWidth, b.xmax - kBorderWidth, b.ymin + kBorderWidth, b.ymax - kBorderWidth};
            if (inside.xmax > inside.xmin && inside.ymax > inside.ymin) {
                addRectangle(builder, paints.params.matrix, inside, true);
            }
        }
    }
}

// The paints of the text: its format color, and white on the black highlight of the
// selection.
struct TextPaints {
    Paint* text = nullptr;
    Paint* selectedText = nullptr;
};

// What one line draws with: the font, where glyph edges go, the text area in device
// space and the selection.
struct LineDrawing {
    FieldFont& font;
    GlyphTarget& target;
    const Matrix& textToDevice;
    const EditText& field;
    // The text area's corners mapped to device space, in order round the area, used to clip glyph
    // edges.
    Point areaCorners[4] = {};
    // The selection clamped to the text as [start, end); equal values mean there is no selection.
    int32_t selectionStart = 0;
    int32_t selectionEnd = 0;
};

// Draws one unit's glyph with its left edge at x on the baseline, using the unit shownUnit gives.
// An embedded font maps that unit to a glyph and skips units that have none. A device font takes
// the unit as a code point from version 6 on, and before that converts it from the code page using
// the font's Shift-JIS flag.
void drawGlyph(LineDrawing& d, uint16_t unit, int32_t x, int32_t baseline, Paint* paint) {
    FieldFont& font = d.font;
    const uint16_t shown = shownUnit(font, unit);
    if (font.outlines) {
        const uint16_t glyph = glyphForCode(font.view, shown);
        if (glyph != kNoGlyph) font.embedded.drawGlyph(d.target, glyph, x, baseline, d.textToDevice, paint);
        return;
    }
    const uint16_t code = d.field.version >= 6 ? shown : unicodeOfCode(shown, false, font.view.shiftJis);
    PlacedGlyph placed;
    if (font.device.placeCode(code, x, baseline, d.textToDevice, placed)) font.device.glyphEdges(d.target, placed, paint);
}

// A rectangle of the field's space filled with paint, cut to the text area.
void fillInArea(RenderPools& pools, ShapeEdges& out, const ShapeBuildParams& params, const Rect& area, Rect r,
                Paint* paint) {
    // A null paint, which make returns when no paint could be made, draws nothing.
    if (!paint) return;
    r = Rect{std::max(r.xmin, area.xmin), std::min(r.xmax, area.xmax), std::max(r.ymin, area.ymin),
             std::min(r.ymax, area.ymax)};
    if (r.xmax <= r.xmin || r.ymax <= r.ymin) return;
    EdgeBuilder builder = builderFor(pools, out, params, paint);
    addRectangle(builder, params.matrix, r, false);
}

// The line's glyphs; a glyph that reaches past the text area's left or right edge is cut
// there. Selected glyphs take the selected paint.
void drawLineGlyphs(LineDrawing& d, const TextLine& line, int32_t top, const TextPaints& paints) {
    const EditText& field = d.field;
    const int32_t baseline = top + line.ascent;
    // x is 64-bit so that a large hscroll or a long line cannot overflow it while it advances.
    int64_t x = int64_t{line.x} - field.hscroll;
    // fromStart is the advance so far from the line's x, which tabAdvance needs to find the next
    // tab stop.
    int32_t fromStart = 0;
    for (int32_t i = line.start; i < line.start + line.count; ++i) {
        const uint16_t unit = field.units[static_cast<size_t>(i)];
        // A CR or LF ends the drawn part of the line and has no glyph.
        if (isLineEnd(unit)) break;
        const int32_t width = unit == 9 ? tabAdvance(d.font, fromStart) : unitWidth(d.font, unit);
        // A glyph wholly left of xmin or wholly right of xmax is not drawn but still advances x.
        // Tabs only advance.
        const bool outside = x + width <= field.textArea.xmin || x >= field.textArea.xmax;
        if (unit != 9 && !outside) {
            const bool selected = i >= d.selectionStart && i < d.selectionEnd;
            Paint* paint = selected ? paints.selectedText : paints.text;
            ShapeEdges& out = *d.target.out;
            // Remembers the edge list's head, so clipHeadEdges can clip just the edges this glyph
            // adds.
            const Edge* before = out.edges;
            drawGlyph(d, unit, static_cast<int32_t>(x), baseline, paint);
            // Only a glyph that straddles an edge is clipped. For example, with xmin 40, a glyph
            // at x 30 of width 20 keeps its part from 40 to 50.
            if (x < field.textArea.xmin || x + width > field.textArea.xmax) {
                clipHeadEdges(*d.target.pools, out, before, d.areaCorners, 4, boundsNeedClip(d.target.params.deviceBounds));
            }
        }
        x += width;
        fromStart += width;
    }
}

// The x extent (field space) of the units [from, to) of a line.
void unitsExtent(LineDrawing& d, const TextLine& line, int32_t from, int32_t to, int64_t& left, int64_t& right) {
    // Walks from the line start so that tab advances match drawLineGlyphs. left is set when from
    // is reached, and right is set after each unit from there on. If from lies past the line's
    // last unit, both stay at the line's start x.
    int64_t x = int64_t{line.x} - d.field.hscroll;
    int32_t fromStart = 0;
    left = right = x;
    for (int32_t i = line.start; i < line.start + line.count && i < to; ++i) {
        const uint16_t unit = d.field.units[static_cast<size_t>(i)];
        const int32_t width = unit == 9 ? tabAdvance(d.font, fromStart) : unitWidth(d.font, unit);
        if (i == from) left = x;
        x += width;
        fromStart += width;
        if (i >= from) right = x;
    }
}

// Underlined text: a pixel-high line at the baseline plus half the descent, under the
// units of the line in the color they are drawn in.
void drawUnderline(RenderPools& pools, ShapeEdges& out, const ShapeBuildParams& params, LineDrawing& d,
                   const TextLine& line, int32_t top, const TextPaints& paints) {
    const int32_t y = top + line.ascent + line.descent / 2;
    const int32_t end = line.start + line.count;
    // The cuts split the line into the parts before, inside and after the selection. For example,
    // a line of units 10 to 18 with selection 12 to 14 gives cuts 10, 12, 14, 18, and the middle
    // piece takes the selected paint. Empty pieces are skipped.
    const int32_t cuts[4] = {line.start, std::clamp(d.selectionStart, line.start, end),
                             std::clamp(d.selectionEnd, line.start, end), end};
    for (int32_t k = 0; k < 3; ++k) {
        if (cuts[k + 1] <= cuts[k]) continue;
        int64_t left = 0, right = 0;
        unitsExtent(d, line, cuts[k], cuts[k + 1], left, right);
        Paint* paint = k == 1 ? paints.selectedText : paints.text;
        // The halved int32 limits keep the extents within int32 before fillInArea cuts them to the
        // text area.
        const Rect r{static_cast<int32_t>(std::max<int64_t>(left, INT32_MIN / 2)),
                     static_cast<int32_t>(std::min<int64_t>(right, INT32_MAX / 2)), y, y + kBorderWidth};
        fillInArea(pools, out, params, d.field.textArea, r, paint);
    }
}

}  // namespace

void buildEditTextEdges(RenderPools& pools, EditText& field, const ShapeBuildParams& params, ShapeEdges& out) {
    // Layout comes first so that the lines read below match the current text.
    layoutEditText(field);
    FieldPaints paints{pools, out, params};
    // The background and border are drawn even when no font can be selected or there are no lines.
    drawBackgroundAndBorder(paints, field);

    FieldFont font;
    if (!selectFieldFont(font, field) || field.lines.empty()) return;
    const Rect& area = field.textArea;
    if (area.xmax <= area.xmin || area.ymax <= area.ymin) return;
    const int32_t length = static_cast<int32_t>(field.units.size());
    // The anchor and caret may lie past the text after a script change, so both are clamped.
    const int32_t selectionStart = std::clamp(std::min(field.selectionAnchor, field.caret), 0, length);
    const int32_t selectionEnd = std::clamp(std::max(field.selectionAnchor, field.caret), 0, length);
    const bool selection = selectionEnd > selectionStart;

    // Paints bottom to top: the highlight, the text, the selected text, the caret.
    Paint* highlight = selection ? paints.make(kSelectionColor) : nullptr;
    TextPaints text;
    text.text = paints.make(field.format.color);
    // The text paint is required; without it, nothing after the background and border is drawn.
    if (!text.text) return;
    // With no selection the two paints are the same. If the selected paint cannot be made, it
    // falls back to the text paint.
    text.selectedText = selection ? paints.make(kSelectedTextColor) : text.text;
    if (!text.selectedText) text.selectedText = text.text;

    GlyphTarget target;
    target.pools = &pools;
    target.out = &out;
    target.params = params;
    LineDrawing d{font, target, params.matrix, field};
    const Point corners[4] = {{area.xmin, area.ymin}, {area.xmax, area.ymin}, {area.xmax, area.ymax}, {area.xmin, area.ymax}};
    for (int32_t k = 0; k < 4; ++k) d.areaCorners[k] = transformPoint(params.matrix, corners[k]);
    d.selectionStart = selectionStart;
    d.selectionEnd = selectionEnd;

    const int32_t count = static_cast<int32_t>(field.lines.size());
    // scroll is clamped to the lines, and firstTop makes the first visible line start at the text
    // area's top.
    const int32_t first = std::clamp(field.scroll, 0, count - 1);
    const int32_t firstTop = field.lines[static_cast<size_t>(first)].top;
    for (int32_t i = first; i < count; ++i) {
        const TextLine& line = field.lines[static_cast<size_t>(i)];
        const int64_t top = int64_t{area.ymin} + line.top - firstTop;
        // Lines are drawn while their ascent plus descent fits. The first line that does not fit
        // ends the loop, so a partly visible line is never drawn.
        if (top + line.ascent + line.descent > area.ymax) break;
        const int32_t lineTop = static_cast<int32_t>(top);
        const int32_t lineEnd = line.start + line.count;
        if (highlight && selectionStart < lineEnd && selectionEnd > line.start) {
            int64_t left = 0, right = 0;
            // The highlight covers the part of the selection that lies on this line, over the
            // line's full height, leading included.
            unitsExtent(d, line, std::max(selectionStart, line.start), std::min(selectionEnd, lineEnd), left, right);
            const Rect r{static_cast<int32_t>(std::max<int64_t>(left, INT32_MIN / 2)),
                         static_cast<int32_t>(std::min<int64_t>(right, INT32_MAX / 2)), lineTop, lineTop + line.height};
            fillInArea(pools, out, params, area, r, highlight);
        }
        drawLineGlyphs(d, line, lineTop, text);
        if (field.format.underline) drawUnderline(pools, out, params, d, line, lineTop, text);
    }

    // The caret's paint is made last so it lies above the selected text. Its rectangle is in field
    // space and is cut to the text area.
    if (field.caretShown) {
        const Rect caret = caretRectangle(field, font, field.caret);
        if (!caret.isEmpty()) fillInArea(pools, out, params, area, caret, paints.make(field.format.color));
    }
}

}  // namespace vexa
