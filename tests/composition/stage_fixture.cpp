/*
 * Builds shape and morph definition tags for test movies, and runs the Stage fixture that plays a
 * movie headless into its own bitmap. Each shape helper writes its edges and styles, then hands
 * the id, bounds and body to shapeTag, which appends one tag. Stage loads the movie bytes into the
 * host's root movie, sizes the bitmap from the movie when asked, and binds a StageView over the
 * host's display list to that bitmap. The pixel helpers then read the bitmap back for comparison.
 */
#include "composition/stage_fixture.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "render/target_png.h"
#include "support/record_writer.h"
#include "support/shape_writer.h"

namespace vexa::test {

namespace {

// Writes the id, then the bounds, then the prepared body, as one tag of the given code.
TagList& shapeTag(TagList& tags, int code, uint16_t id, const Rect& bounds, const std::vector<uint8_t>& body) {
    BitWriter out;
    out.u16(id);
    writeRect(out, bounds);
    out.bytes(body);
    return tags.tag(code, out);
}

Rect grown(const Rect& r, int32_t by) { return Rect{r.xmin - by, r.xmax + by, r.ymin - by, r.ymax + by}; }

}  // namespace

// Starts at the (xmin, ymin) corner with fill style 1, and with line style 1 when an outline is
// given. It then traces the four edges back to the start.
TagList& defineRect(TagList& tags, uint16_t id, const Rect& r, PackedRGBA color, std::optional<LineStyle> line) {
    ShapeRecords records(1, line ? 1 : 0);
    StyleChange start;
    start.moveTo = Point{r.xmin, r.ymin};
    start.fill1 = 1;
    if (line) start.line = 1;
    records.change(start);
    records.lineTo(r.xmax, r.ymin).lineTo(r.xmax, r.ymax).lineTo(r.xmin, r.ymax).lineTo(r.xmin, r.ymin);
    std::vector<LineStyle> lines;
    if (line) lines.push_back(*line);
    // The bounds grow by half the line width plus one pixel (20 twips) so the outline fits. For
    // example, a 40-twip line gives 20 + 20 = 40.
    int32_t half = line ? line->width / 2 + 20 : 0;
    return shapeTag(tags, kTagShape3Code, id, grown(r, half), shapeBody(kTagShape3Code, {solidFill(color)}, lines, records));
}

TagList& defineDisc(TagList& tags, uint16_t id, int32_t radius, PackedRGBA color, const LineStyle& line) {
    const double step = 3.14159265358979323846 / 4;
    // Each of the eight quadratic curves spans 45 degrees. Its control point sits on the bisecting
    // angle at radius / cos(22.5°), where the tangents at the two anchors meet. For radius 400,
    // that is about 433.
    const double controlRadius = radius / std::cos(step / 2);
    ShapeRecords records(1, 1);
    StyleChange start;
    start.moveTo = Point{radius, 0};
    start.fill1 = 1;
    start.line = 1;
    records.change(start);
    for (int k = 1; k <= 8; ++k) {
        auto at = [](double r, double angle) { return static_cast<int32_t>(std::lround(r * angle)); };
        int32_t cx = at(controlRadius, std::cos((k - 0.5) * step)), cy = at(controlRadius, std::sin((k - 0.5) * step));
        // The last anchor is set to exactly (radius, 0) so rounding cannot leave a gap where the
        // outline closes.
        int32_t ax = k == 8 ? radius : at(radius, std::cos(k * step));
        int32_t ay = k == 8 ? 0 : at(radius, std::sin(k * step));
        records.curveTo(cx, cy, ax, ay);
    }
    Rect bounds = grown(Rect{-radius, radius, -radius, radius}, line.width / 2 + 20);
    return shapeTag(tags, kTagShape3Code, id, bounds, shapeBody(kTagShape3Code, {solidFill(color)}, {line}, records));
}

TagList& defineGradientRect(TagList& tags, uint16_t id, const Rect& r, PackedRGBA from, PackedRGBA to) {
    // The gradient square spans -16384..16384 twips; scale it onto the rectangle's width.
    Matrix m;
    // Scale is width / 32768 in 16.16 form; a width of 800 twips gives (800 << 16) / 32768 = 1600.
    // The value is widened to 64 bits before the shift so widths of 32768 twips or more do not
    // overflow. The same scale on both axes and a translation to the centre stretch the gradient
    // square over the rectangle's width.
    m.a = m.d = static_cast<Fixed>((static_cast<int64_t>(r.xmax - r.xmin) << 16) / 32768);
    m.tx = (r.xmin + r.xmax) / 2;
    m.ty = (r.ymin + r.ymax) / 2;
    ShapeRecords records(1, 0);
    StyleChange start;
    start.moveTo = Point{r.xmin, r.ymin};
    start.fill1 = 1;
    records.change(start);
    records.lineTo(r.xmax, r.ymin).lineTo(r.xmax, r.ymax).lineTo(r.xmin, r.ymax).lineTo(r.xmin, r.ymin);
    FillStyle fill = gradientFill(0x10, m, {{0, from}, {255, to}});
    return shapeTag(tags, kTagShape3Code, id, r, shapeBody(kTagShape3Code, {fill}, {}, records));
}

TagList& defineMorph(TagList& tags, uint16_t id) {
    ShapeRecords start(1, 1), end(0, 0);
    StyleChange select;
    select.fill1 = 1;
    select.line = 1;
    select.moveTo = Point{200, 200};
    start.change(select);
    start.lineTo(1200, 200).lineTo(1200, 1200).lineTo(200, 1200).lineTo(200, 200);
    // The end records carry no styles of their own. Both outlines have four edges, so each start
    // edge has an end counterpart. The line grows from width 0 to 80 twips.
    end.moveTo(100, 300);
    end.lineTo(1800, 300).curveTo(2000, 1400, 1800, 1800).lineTo(100, 1800).lineTo(100, 300);
    std::vector<uint8_t> body =
        morphBody({{solidFill(packRGBA(255, 0, 0)), solidFill(packRGBA(0, 0, 255))}},
                  {{LineStyle{0, packRGBA(0, 0, 0)}, LineStyle{80, packRGBA(0, 0, 0)}}}, start, end);
    BitWriter out;
    out.u16(id);
    // Start bounds are the square grown by 40 twips; end bounds follow them.
    writeRect(out, Rect{160, 1240, 160, 1240});
    writeRect(out, Rect{20, 2100, 220, 1880});
    out.bytes(body);
    return tags.tag(kTagMorphShapeCode, out);
}

Stage::Stage(const std::vector<uint8_t>& movie, int32_t width, int32_t height, int32_t level, int32_t format) {
    MovieStream& root = host.rootMovie();
    root.pushBytes(movie.data(), movie.size());
    // A width or height of 0 or less takes the movie's size in pixels.
    if (width <= 0) width = root.widthPixels();
    if (height <= 0) height = root.heightPixels();
    bitmap.create(format, width, height);
    view = std::make_unique<composition::StageView>(host.displayList);
    // The quality level is set before bindTarget runs.
    view->quality.level = level;
    composition::bindTarget(*view, bitmap.target(), root.frameRect);
}

Stage::~Stage() { view.reset(); }

uint32_t Stage::at(int32_t x, int32_t y) const {
    uint32_t v;
    // Copies the 4 bytes of pixel (x, y) through memcpy, which needs no alignment. x and y must
    // lie inside the target.
    std::memcpy(&v, targetRow(target(), y) + 4 * x, 4);
    return v;
}

std::vector<uint32_t> Stage::pixels() const {
    std::vector<uint32_t> out;
    // Row by row, so index y * width + x matches the tests' expected images.
    for (int32_t y = 0; y < target().height; ++y) {
        for (int32_t x = 0; x < target().width; ++x) out.push_back(at(x, y));
    }
    return out;
}

void Stage::saveIfAsked(const std::string& name) const {
    const char* dir = std::getenv("VEXA_TEST_PNG_DIR");
    // Writes only when the variable is set and not empty.
    if (dir && *dir) writePng(target(), std::string(dir) + "/" + name + ".png");
}

}  // namespace vexa::test
