/*
 * Wraps a vector of 32-bit pixels as a RenderTarget, builds shape definition bytes into edge lists
 * held in one pool set, and rasterizes them. Scene keeps shapes and clips as parallel vectors:
 * each add and addMask pushes one entry into both, so a shape's index also names its clip slot for
 * setClip. render adds the optional background first, then every shape in index order. It frees
 * only the background edges; Scene's destructor frees the rest.
 */
#include "render/render_fixture.h"

#include <cstdlib>

#include "render/target_png.h"
#include "support/fill_scene.h"

namespace vexa::test {

Canvas::Canvas(int32_t width, int32_t height, uint32_t fill)
    : pixels(static_cast<size_t>(width) * height, fill) {
    // bits aliases the vector's storage, so pixels must not be resized after construction.
    target.bits = reinterpret_cast<uint8_t*>(pixels.data());
    target.rowBytes = width * 4;
    target.width = width;
    target.height = height;
    target.format = kPixelFormat32;
}

Canvas::Canvas(const Canvas& other) : pixels(other.pixels), target(other.target) {
    // Re-aim bits at this copy's own buffer; otherwise the copy would still draw into the other
    // canvas.
    target.bits = reinterpret_cast<uint8_t*>(pixels.data());
}

int32_t Canvas::countNot(uint32_t value) const {
    int32_t count = 0;
    for (uint32_t p : pixels) count += p != value ? 1 : 0;
    return count;
}

Matrix twipsToDevice(int32_t m, int32_t offsetX, int32_t offsetY) {
    // The scale m/20 turns one 20-twip pixel into m sub-pixels: at m = 4, 200 twips map to 40.
    Matrix matrix = matrixScale(fixedDiv(m, 20), fixedDiv(m, 20));
    matrix.tx = offsetX * m;
    matrix.ty = offsetY * m;
    return matrix;
}

Scene::~Scene() {
    for (ShapeEdges& s : shapes) releaseShapeEdges(pools, s);
}

size_t Scene::add(const std::vector<uint8_t>& body, int32_t tagCode, const ShapeBuildParams& params) {
    shapes.emplace_back();
    // A null clip keeps clips the same length as shapes, so indexes stay aligned.
    clips.push_back(nullptr);
    ShapeSource source{body.data(), static_cast<int32_t>(body.size()), 8, tagCode};
    buildShapeEdges(pools, source, params, shapes.back());
    return shapes.size() - 1;
}

size_t Scene::add(const std::vector<uint8_t>& body, int32_t tagCode, int32_t m, const ColorTransform& cx) {
    ShapeBuildParams params;
    params.matrix = twipsToDevice(m);
    params.colorTransform = cx;
    params.samplingFactor = m;
    return add(body, tagCode, params);
}

// The paint is created before building so params.maskPaint can point at it.
Paint* Scene::addMask(const std::vector<uint8_t>& body, int32_t tagCode, int32_t m, Paint* enclosing) {
    shapes.emplace_back();
    ShapeEdges& mask = shapes.back();
    Paint* paint = newPaint(pools, mask);
    paint->kind = PaintKind::mask;
    paint->transparent = true;
    clips.push_back(enclosing ? enclosing : clipEndMarker());
    ShapeBuildParams params;
    params.matrix = twipsToDevice(m);
    params.samplingFactor = m;
    params.maskPaint = paint;
    ShapeSource source{body.data(), static_cast<int32_t>(body.size()), 8, tagCode};
    buildShapeEdges(pools, source, params, mask);
    return paint;
}

void render(Canvas& canvas, Scene& scene, int32_t m, const RenderOptions& options) {
    Rasterizer rasterizer;
    rasterizer.useVectorUnit = options.vectorUnit;
    Rect dirty = options.dirty.value_or(Rect{0, canvas.target.width, 0, canvas.target.height});
    rasterizer.setTarget(canvas.target, dirty, m);
    rasterizer.resetBuckets();
    ShapeEdges background;
    if (options.background) {
        buildBackground(scene.pools, background, rasterizer.subClip(), *options.background);
        rasterizer.addInstance(background.edges, background.paints, nullptr);
    } else {
        // Without a background, blendsOverTarget makes shapes blend over the pixels already in the
        // canvas.
        rasterizer.blendsOverTarget = true;
    }
    for (size_t i = 0; i < scene.shapes.size(); ++i) {
        rasterizer.addInstance(scene.shapes[i].edges, scene.shapes[i].paints, scene.clips[i]);
    }
    rasterizer.render();
    releaseShapeEdges(scene.pools, background);
}

std::vector<uint8_t> rectangleShape(int32_t x0, int32_t y0, int32_t x1, int32_t y1, PackedRGBA color) {
    ShapeRecords records(1, 0);
    StyleChange select;
    select.fill1 = 1;
    records.change(select);
    // Pixels times 20 give twips: (0, 0, 10, 10) becomes the 0..200 twip square. fill1 = 1 selects
    // the single fill.
    records.rectangle(x0 * 20, y0 * 20, x1 * 20, y1 * 20);
    return shapeBody(32, {solidFill(color)}, {}, records);
}

void savePngIfAsked(const Canvas& canvas, const std::string& name) {
    const char* dir = std::getenv("VEXA_TEST_PNG_DIR");
    if (dir && *dir) writePng(canvas.target, std::string(dir) + "/" + name + ".png");
}

}  // namespace vexa::test
