// The device renderer: characters of the font's code table drawn with the outlines of
// the system family its name resolves to, scaled so the em square is the height.
#include "platform/system_fonts.h"
#include "render/geometry.h"
#include "text/character_codes.h"
#include "text/device_font_names.h"
#include "text/text_renderer.h"

namespace vexa {

namespace {

// Turns font-unit outline points into device curves through a matrix.
struct OutlineToEdges {
    // Receives the outline's edges; glyphEdges sets its pools, shape, clip flag, paint and fill
    // rule before the outline is walked.
    EdgeBuilder builder;
    Matrix matrix;
    // start is the current contour's first point and is reset on every move; the line and curve
    // callbacks read only current.
    Point start;
    Point current;
};

// Outline points are in font units, and the matrix that placeCode built maps them straight to
// device space.
Point toDevice(OutlineToEdges& state, int32_t x, int32_t y) { return transformPoint(state.matrix, {x, y}); }

void outlineMove(void* context, int32_t x, int32_t y) {
    auto& state = *static_cast<OutlineToEdges*>(context);
    state.current = toDevice(state, x, y);
    state.start = state.current;
}

void outlineLine(void* context, int32_t x, int32_t y) {
    auto& state = *static_cast<OutlineToEdges*>(context);
    Point end = toDevice(state, x, y);
    // Each segment becomes one edge from the running point, which then moves to the segment's end.
    addEdge(state.builder, curveFromLine(state.current, end));
    state.current = end;
}

void outlineQuad(void* context, int32_t cx, int32_t cy, int32_t x, int32_t y) {
    auto& state = *static_cast<OutlineToEdges*>(context);
    Point control = toDevice(state, cx, cy);
    Point end = toDevice(state, x, y);
    // A quadratic segment is passed through as a single curve, with its device-space control point
    // kept as given.
    addEdge(state.builder, Curve{state.current.x, state.current.y, control.x, control.y, end.x, end.y, false});
    state.current = end;
}

// Scales font units to the height's magnitude, and a face reporting zero or negative units per em
// counts as 1000. For example, 1638 units at height 240 with 2048 per em give 1638 * 240 / 2048 =
// 191.
int32_t scaled(int32_t units, int32_t height, int32_t unitsPerEm) {
    if (height < 0) height = -height;
    return static_cast<int32_t>(int64_t{units} * height / (unitsPerEm > 0 ? unitsPerEm : 1000));
}

}  // namespace

bool DeviceTextRenderer::selectFont(const FontView& font, int32_t height) {
    font_ = font;
    height_ = height;
    // The name resolves first to a family and then to the installed family that draws it; bold and
    // italic go to the face lookup.
    std::string family = deviceFamilyFor(font.name, font.version, font.languageCode, font.shiftJis);
    face_ = systemFace(installedStandIn(family), font.bold, font.italic);
    // Cached placements were made for the previous face and height, so all of them are cleared; a
    // null face makes selection fail.
    placedCodes_.fill(PlacedCode{});
    return face_ != nullptr;
}

int32_t DeviceTextRenderer::ascent() const {
    SystemFaceMetrics m = systemFaceMetrics(face_);
    return scaled(m.ascent, height_, m.unitsPerEm);
}

int32_t DeviceTextRenderer::descent() const {
    SystemFaceMetrics m = systemFaceMetrics(face_);
    return scaled(m.descent, height_, m.unitsPerEm);
}

int32_t DeviceTextRenderer::measure(const uint16_t* codes, int32_t count) {
    int32_t width = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Each code may be drawn by a fallback face from systemFaceFor, so its advance is scaled
        // by that face's own units per em.
        uint32_t character = unicodeOfCode(codes[i], font_.wideCodes, font_.shiftJis);
        SystemFace* face = systemFaceFor(face_, character);
        width += scaled(systemAdvance(face, character), height_, systemFaceMetrics(face).unitsPerEm);
    }
    return width;
}

bool DeviceTextRenderer::placeGlyph(int32_t glyphIndex, int32_t x, int32_t y, const Matrix& textToDevice,
                                    PlacedGlyph& placed) {
    // Indices outside the code table place nothing and return false.
    if (glyphIndex < 0 || glyphIndex >= font_.codeCount) return false;
    uint16_t code = codeOfGlyph(font_, glyphIndex);
    return placeCode(unicodeOfCode(code, font_.wideCodes, font_.shiftJis), x, y, textToDevice, placed);
}

bool DeviceTextRenderer::placeCode(uint32_t code, int32_t x, int32_t y, const Matrix& textToDevice,
                                   PlacedGlyph& placed) {
    // Works as a direct-mapped cache: codes sharing a slot evict each other, and a slot is rebuilt
    // whenever its stored code differs. A code with no face is cached as well and keeps returning
    // false until selectFont clears the cache.
    PlacedCode& known = placedCodes_[code % placedCodes_.size()];
    if (!known.known || known.code != code) {
        known.known = true;
        known.code = code;
        known.face = systemFaceFor(face_, code);
        if (known.face) {
            // The em square (units per em, y upwards) to the height in twips at the pen.
            const int32_t unitsPerEm = systemFaceMetrics(known.face).unitsPerEm;
            const int32_t height = height_ < 0 ? -height_ : height_;
            // The scale is 16.16 fixed point: height 240 with 2048 units per em gives (240 << 16)
            // / 2048 = 7680, which is 0.1171875.
            known.scale = static_cast<Fixed>((int64_t{height} << 16) / unitsPerEm);
        }
    }
    SystemFace* face = known.face;
    if (!face) return false;
    const Fixed scale = known.scale;
    // The y scale is negated because outlines run y-up. The pen position is the translation, and
    // the result is then combined with textToDevice.
    matrixConcat(Matrix{scale, 0, 0, -scale, x, y}, textToDevice, placed.matrix);
    placed.face = face;
    placed.character = code;
    return true;
}

void DeviceTextRenderer::glyphEdges(GlyphTarget& target, const PlacedGlyph& placed, Paint* paint) {
    // A mask paint from the target replaces the given paint; with no paint or no face, nothing is
    // drawn.
    if (target.params.maskPaint) paint = target.params.maskPaint;
    if (!paint || !placed.face) return;
    OutlineToEdges state;
    state.matrix = placed.matrix;
    state.builder.pools = target.pools;
    state.builder.shape = target.out;
    state.builder.needsClip = boundsNeedClip(target.params.deviceBounds);
    state.builder.fill0 = paint;
    state.builder.rule = kRuleWinding;
    OutlineSink sink;
    sink.moveTo = outlineMove;
    sink.lineTo = outlineLine;
    sink.quadTo = outlineQuad;
    sink.context = &state;
    // The callbacks write into state through sink.context, so state must live until systemOutline
    // returns.
    systemOutline(placed.face, placed.character, sink);
}

}  // namespace vexa
