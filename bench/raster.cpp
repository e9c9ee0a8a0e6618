// Full-frame rendering of a scene of overlapping antialiased shapes (curves, strokes,
// transparency) by Vexa's rasterizer at every sampling factor, beside cairo filling and
// stroking the same outlines with the same colors at its default antialiasing.
//
//   Vexa/<width>x<height>/<sampling>/<shapes>        render from built edges
//   VexaBuild/<width>x<height>/<sampling>/<shapes>   edges built from the shape bytes, then render
//   VexaScalar/<width>x<height>/<sampling>/<shapes>  render without the vector unit
//   Cairo/<width>x<height>/<shapes>                  the same scene through cairo
//   VexaFill/<fill>/<width>/<sampling>               one full-frame fill (gradient or bitmap)
//   CairoFill/<fill>/<width>                         the same fill through cairo
// Fills: 0 linear gradient, 1 radial gradient, 2 clamped bitmap smoothed, 3 clamped bitmap
// not smoothed, 4 repeating bitmap smoothed, 5 repeating bitmap not smoothed; all rotated
// and scaled.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/bitmaps/bitmap.h"
#include "render/edges.h"
#include "render/geometry.h"
#include "render/random_scene.h"
#include "render/rasterizer.h"
#include "render/shape_parser.h"
#include "support/shape_writer.h"

using namespace vexa;
using namespace vexa::test;

namespace {

// A width x height frame of 32-bit pixels owned by the vector, with a RenderTarget that points
// into that vector, so the target is only valid while pixels keeps its size and storage.
struct Frame {
    int32_t width;
    int32_t height;
    std::vector<uint32_t> pixels;
    RenderTarget target;

    // The size_t cast keeps w * h from being computed in int; rows are packed with no padding,
    // e.g. width 550 gives rowBytes 2200.
    Frame(int32_t w, int32_t h) : width(w), height(h), pixels(static_cast<size_t>(w) * h) {
        target.bits = reinterpret_cast<uint8_t*>(pixels.data());
        target.rowBytes = w * 4;
        target.width = w;
        target.height = h;
        target.format = kPixelFormat32;
    }
};

// Holds the encoded shape bodies, the edges built from them inside pools, and a background shape
// that renderFrame builds on first use; edges go back to the pools through release, which the
// destructor also calls.
struct BuiltScene {
    RenderPools pools;
    std::vector<std::vector<uint8_t>> bodies;
    std::vector<ShapeEdges> shapes;
    ShapeEdges background;

    ~BuiltScene() { release(); }
    // Empties shapes so that buildEdges can append a fresh set in body order.
    void release() {
        for (ShapeEdges& s : shapes) releaseShapeEdges(pools, s);
        shapes.clear();
        releaseShapeEdges(pools, background);
    }
};

// The stage matrix: twips of the 550 x 400 stage onto the frame, times the sampling factor.
Matrix stageMatrix(int32_t frameWidth, int32_t m) { return matrixScale(fixedDiv(frameWidth * m, 550 * 20), fixedDiv(frameWidth * m, 550 * 20)); }

// Drops any earlier edges, then builds one ShapeEdges per body with the stage matrix for this
// frame width and sampling factor m, so shapes[i] always matches bodies[i].
void buildEdges(BuiltScene& scene, int32_t frameWidth, int32_t m) {
    scene.release();
    ShapeBuildParams params;
    params.matrix = stageMatrix(frameWidth, m);
    params.samplingFactor = m;
    for (const std::vector<uint8_t>& body : scene.bodies) {
        scene.shapes.emplace_back();
        ShapeSource source{body.data(), static_cast<int32_t>(body.size()), 8, kTagShape3};
        buildShapeEdges(scene.pools, source, params, scene.shapes.back());
    }
}

// One full frame: a white background paint over the whole clip, then every shape.
void renderFrame(Rasterizer& rasterizer, BuiltScene& scene, Frame& frame, int32_t m) {
    // The clip is the whole frame; buckets are reset so that each frame starts with no instances
    // from the previous one.
    rasterizer.setTarget(frame.target, Rect{0, frame.width, 0, frame.height}, m);
    rasterizer.resetBuckets();
    // The background is built only while it has no paints: two vertical edges at the clip's left
    // and right, spanning its full height, with one white paint between them. Later frames reuse
    // these edges, which holds because a benchmark never changes its frame size or m.
    if (!scene.background.paints) {
        Paint* paint = newPaint(scene.pools, scene.background);
        paint->color = ChannelColor{255, 255, 255, 255};
        EdgeBuilder builder;
        builder.pools = &scene.pools;
        builder.shape = &scene.background;
        builder.fill0 = paint;
        builder.rule = kRuleToggleOne;
        const Rect& clip = rasterizer.subClip();
        addEdge(builder, curveFromLine({clip.xmin, clip.ymin}, {clip.xmin, clip.ymax}));
        addEdge(builder, curveFromLine({clip.xmax, clip.ymin}, {clip.xmax, clip.ymax}));
    }
    // The background is added before every scene shape, and the shapes follow in body order.
    rasterizer.addInstance(scene.background.edges, scene.background.paints, nullptr);
    for (ShapeEdges& s : scene.shapes) rasterizer.addInstance(s.edges, s.paints, nullptr);
    rasterizer.render();
}

// The fixed seed means that, for a given count, every Vexa and cairo run draws the same shapes.
std::vector<SceneShape> sceneOf(int32_t count) { return makeRandomScene(count, 2024); }

// Arguments are width, sampling factor and shape count. The edges are built once before the loop,
// so the loop times rendering alone unless includeBuild also rebuilds them on each iteration;
// vectorUnit switches the rasterizer's vector path on or off.
void BM_Vexa(benchmark::State& state, bool includeBuild, bool vectorUnit) {
    int32_t width = static_cast<int32_t>(state.range(0));
    // The height keeps the 550:400 stage ratio and is exact for every registered width, e.g. 1100
    // gives 800 and 275 gives 200.
    int32_t height = width * 400 / 550;
    int32_t m = static_cast<int32_t>(state.range(1));
    int32_t count = static_cast<int32_t>(state.range(2));
    BuiltScene scene;
    for (const SceneShape& s : sceneOf(count)) scene.bodies.push_back(sceneShapeBody(s));
    Frame frame(width, height);
    Rasterizer rasterizer;
    rasterizer.useVectorUnit = vectorUnit;
    buildEdges(scene, width, m);
    for (auto _ : state) {
        if (includeBuild) buildEdges(scene, width, m);
        renderFrame(rasterizer, scene, frame, m);
        benchmark::DoNotOptimize(frame.pixels.data());
    }
    // Pixels of one frame per second of iteration time, e.g. 550 x 400 gives 220000 per frame.
    state.counters["pixels/s"] = benchmark::Counter(static_cast<double>(width) * height, benchmark::Counter::kIsIterationInvariantRate);
}

// Scales 0-255 channels to cairo's 0.0-1.0 range.
void cairoColor(cairo_t* cr, PackedRGBA c) {
    cairo_set_source_rgba(cr, redOf(c) / 255.0, greenOf(c) / 255.0, blueOf(c) / 255.0, alphaOf(c) / 255.0);
}

// The outline as a cairo path: quadratic segments become the equivalent cubics.
void cairoOutline(cairo_t* cr, const SceneShape& s) {
    // Scene coordinates are twips, 20 to a stage pixel; cairo's scale then maps stage pixels onto
    // the frame.
    double x = s.start.x / 20.0, y = s.start.y / 20.0;
    cairo_move_to(cr, x, y);
    for (const SceneSegment& seg : s.segments) {
        double ex = seg.end.x / 20.0, ey = seg.end.y / 20.0;
        if (seg.isLine) {
            cairo_line_to(cr, ex, ey);
        } else {
            double cx = seg.control.x / 20.0, cy = seg.control.y / 20.0;
            // Degree elevation: the cubic's controls lie two thirds of the way from each end
            // toward the quadratic control, e.g. start 0, control 30, end 60 gives controls at 20
            // and 40.
            cairo_curve_to(cr, x + 2.0 / 3 * (cx - x), y + 2.0 / 3 * (cy - y), ex + 2.0 / 3 * (cx - ex),
                           ey + 2.0 / 3 * (cy - ey), ex, ey);
        }
        // The current point is kept because the next curve's first control depends on its start.
        x = ex;
        y = ey;
    }
    cairo_close_path(cr);
}

// Arguments are width and shape count; there is no sampling factor because cairo keeps its default
// antialiasing.
void BM_Cairo(benchmark::State& state) {
    int32_t width = static_cast<int32_t>(state.range(0));
    int32_t height = width * 400 / 550;
    int32_t count = static_cast<int32_t>(state.range(1));
    std::vector<SceneShape> shapes = sceneOf(count);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    double scale = width / 550.0;
    for (auto _ : state) {
        // cairo_scale multiplies into the current matrix, so without this reset the scale would
        // compound on every iteration.
        cairo_identity_matrix(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_scale(cr, scale, scale);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        for (const SceneShape& s : shapes) {
            cairoOutline(cr, s);
            cairoColor(cr, s.fill);
            // Unstroked shapes are only filled; otherwise cairo_fill_preserve keeps the path so
            // the stroke can use it.
            if (s.strokeWidth == 0) {
                cairo_fill(cr);
                continue;
            }
            cairo_fill_preserve(cr);
            cairoColor(cr, s.strokeColor);
            double lineWidth = s.strokeWidth / 20.0;
            // Stroke width is held to at least one device pixel, e.g. 10 twips is 0.5 user units;
            // at scale 0.5 that is 0.25 pixels, so the width becomes 1 / 0.5 = 2 units, which is
            // one pixel.
            cairo_set_line_width(cr, lineWidth * scale < 1 ? 1 / scale : lineWidth);
            cairo_stroke(cr);
        }
        // Flushing makes sure all drawing has reached the image memory before its data pointer is
        // taken.
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    state.counters["pixels/s"] = benchmark::Counter(static_cast<double>(width) * height, benchmark::Counter::kIsIterationInvariantRate);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// ---- Full-frame fills -----------------------------------------------------------------

constexpr int32_t kFillKinds = 6;
// The texture's side in pixels, used by both renderers.
constexpr int32_t kBitmapSize = 256;
const double kFillDegrees = 30.0;

// When type has bit 0x40 set, styleMatrix and BM_VexaFill treat the fill as a bitmap; for bitmaps,
// BM_CairoFill reads bit 0 as pad rather than repeat.
struct FillSetup {
    uint8_t type = 0;
    bool smooth = false;
    // Fill coordinates to stage pixels: scale, rotation, translation (pixels).
    double scale = 1.0;
    double tx = 0, ty = 0;
};

// Kinds 2 and 3 share one transform and differ only in smoothing, as do 4 and 5; any kind above 4
// falls to the default.
FillSetup fillSetup(int32_t kind) {
    FillSetup f;
    switch (kind) {
    case 0: f.type = 0x10; f.scale = 0.4; f.tx = 275; f.ty = 200; break;
    case 1: f.type = 0x12; f.scale = 0.35; f.tx = 250; f.ty = 180; break;
    case 2: f.type = 0x41; f.smooth = true; f.scale = 2.3; f.tx = 120; f.ty = -60; break;
    case 3: f.type = 0x41; f.scale = 2.3; f.tx = 120; f.ty = -60; break;
    case 4: f.type = 0x40; f.smooth = true; f.scale = 0.9; f.tx = 13; f.ty = 7; break;
    default: f.type = 0x40; f.scale = 0.9; f.tx = 13; f.ty = 7; break;
    }
    return f;
}

// Stop ratios run from 0 to 255; cairo gets each as ratio / 255.
const std::vector<GradientStop>& fillStops() {
    static const std::vector<GradientStop> stops = {{0, packRGBA(255, 40, 0)},
                                                    {90, packRGBA(250, 220, 30)},
                                                    {170, packRGBA(20, 160, 230)},
                                                    {255, packRGBA(90, 0, 120)}};
    return stops;
}

// A premultiplied opaque picture, the same bytes for both renderers.
const std::vector<uint32_t>& fillTexels() {
    // Each word holds alpha, red, green and blue from high byte to low, the layout cairo's ARGB32
    // reads. Red rises with x and blue with y; green is x*y/256, inverted on alternate 32-pixel
    // squares, e.g. x 40, y 10 gives 255 - 1 = 254. Alpha is always 255, so premultiplied and
    // plain values are the same.
    static const std::vector<uint32_t> texels = [] {
        std::vector<uint32_t> t(kBitmapSize * kBitmapSize);
        for (int32_t y = 0; y < kBitmapSize; ++y) {
            for (int32_t x = 0; x < kBitmapSize; ++x) {
                uint32_t r = static_cast<uint32_t>(x), g = static_cast<uint32_t>((x * y) >> 8), b = static_cast<uint32_t>(y);
                if (((x >> 5) ^ (y >> 5)) & 1) g = 255 - g;
                t[static_cast<size_t>(y) * kBitmapSize + x] = b | (g << 8) | (r << 16) | 0xFF000000u;
            }
        }
        return t;
    }();
    return texels;
}

// Ignores the id: every bitmap the shape asks for resolves to the one Bitmap passed as context.
Bitmap* benchBitmap(void* context, uint16_t) { return static_cast<Bitmap*>(context); }

// The style matrix in twips: bitmap pixels (20 twips each) or gradient square twips.
Matrix styleMatrix(const FillSetup& f) {
    // A rotation by kFillDegrees times the scale, in 16.16 fixed point, with a translation in
    // twips; e.g. kind 0 gives 0.4 x cos 30 = 0.3464, stored as 22702, and 0.4 x sin 30 = 0.2,
    // stored as 13107, while tx 275 becomes 5500.
    double radians = kFillDegrees * 3.14159265358979 / 180.0;
    double unit = f.type & 0x40 ? 20.0 : 1.0;
    double a = f.scale * unit * std::cos(radians), b = f.scale * unit * std::sin(radians);
    return Matrix{static_cast<Fixed>(a * 65536), static_cast<Fixed>(b * 65536), static_cast<Fixed>(-b * 65536),
                  static_cast<Fixed>(a * 65536), static_cast<int32_t>(f.tx * 20), static_cast<int32_t>(f.ty * 20)};
}

// Arguments are fill kind, width and sampling factor. One shape, a stage-sized rectangle filled
// with the chosen style, is built once outside the loop, so each iteration only renders it.
void BM_VexaFill(benchmark::State& state) {
    int32_t kind = static_cast<int32_t>(state.range(0));
    int32_t width = static_cast<int32_t>(state.range(1));
    int32_t height = width * 400 / 550;
    int32_t m = static_cast<int32_t>(state.range(2));
    FillSetup f = fillSetup(kind);
    Bitmap bitmap;
    // The Bitmap borrows the static texel storage rather than owning a copy.
    bitmap.pixels = reinterpret_cast<uint8_t*>(const_cast<uint32_t*>(fillTexels().data()));
    bitmap.format = kBitmap32;
    bitmap.width = bitmap.height = kBitmapSize;
    bitmap.rowBytes = kBitmapSize * 4;
    FillStyle style = f.type & 0x40 ? bitmapFill(1, styleMatrix(f), f.type) : gradientFill(f.type, styleMatrix(f), fillStops());
    ShapeRecords records(1, 0);
    StyleChange select;
    select.fill1 = 1;
    records.change(select);
    // 11000 x 8000 twips, the whole 550 x 400 stage.
    records.rectangle(0, 0, 550 * 20, 400 * 20);
    BuiltScene scene;
    scene.bodies.push_back(shapeBody(32, {style}, {}, records));
    ShapeBuildParams params;
    params.matrix = stageMatrix(width, m);
    params.samplingFactor = m;
    params.bitmaps = BitmapLookup{benchBitmap, &bitmap};
    scene.shapes.emplace_back();
    ShapeSource source{scene.bodies[0].data(), static_cast<int32_t>(scene.bodies[0].size()), 8, kTagShape3};
    buildShapeEdges(scene.pools, source, params, scene.shapes.back());
    Frame frame(width, height);
    Rasterizer rasterizer;
    rasterizer.smoothBitmaps = f.smooth;
    for (auto _ : state) {
        renderFrame(rasterizer, scene, frame, m);
        benchmark::DoNotOptimize(frame.pixels.data());
    }
    state.counters["pixels/s"] = benchmark::Counter(static_cast<double>(width) * height, benchmark::Counter::kIsIterationInvariantRate);
}

// The same fill through cairo at the frame size, without a sampling factor.
void BM_CairoFill(benchmark::State& state) {
    int32_t kind = static_cast<int32_t>(state.range(0));
    int32_t width = static_cast<int32_t>(state.range(1));
    int32_t height = width * 400 / 550;
    FillSetup f = fillSetup(kind);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    // Wraps the static texels in place with a 1024-byte stride.
    cairo_surface_t* image = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(fillTexels().data())), CAIRO_FORMAT_ARGB32, kBitmapSize,
        kBitmapSize, kBitmapSize * 4);
    cairo_pattern_t* pattern = nullptr;
    // The linear gradient runs from x = -819.2 to 819.2; the radial one goes from the center out
    // to radius 819.2.
    double half = 16384.0 / 20;  // the gradient square in pixels of fill space
    if (kind == 0) {
        pattern = cairo_pattern_create_linear(-half, 0, half, 0);
    } else if (kind == 1) {
        pattern = cairo_pattern_create_radial(0, 0, 0, 0, 0, half);
    } else {
        pattern = cairo_pattern_create_for_surface(image);
        cairo_pattern_set_filter(pattern, f.smooth ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
        // Kinds 2 and 3 (type 0x41) pad at the edges; kinds 4 and 5 (0x40) repeat.
        cairo_pattern_set_extend(pattern, f.type & 1 ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_REPEAT);
    }
    // The loop breaks at once for bitmap kinds, so only gradients get stops.
    for (const GradientStop& s : fillStops()) {
        if (kind > 1) break;
        cairo_pattern_add_color_stop_rgb(pattern, s.ratio / 255.0, redOf(s.color) / 255.0, greenOf(s.color) / 255.0,
                                         blueOf(s.color) / 255.0);
    }
    // Fill space to stage pixels, inverted: cairo's pattern matrix maps user space to the pattern.
    cairo_matrix_t toStage;
    // Each cairo_matrix call applies its transform before the ones already in the matrix, so fill
    // points are scaled, then rotated, then translated, matching styleMatrix.
    cairo_matrix_init_translate(&toStage, f.tx, f.ty);
    cairo_matrix_rotate(&toStage, kFillDegrees * 3.14159265358979 / 180.0);
    cairo_matrix_scale(&toStage, f.scale, f.scale);
    cairo_matrix_invert(&toStage);
    cairo_pattern_set_matrix(pattern, &toStage);
    // After this scale, user space is stage pixels, the space the pattern matrix was built in.
    double scale = width / 550.0;
    for (auto _ : state) {
        cairo_identity_matrix(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_scale(cr, scale, scale);
        cairo_rectangle(cr, 0, 0, 550, 400);
        cairo_set_source(cr, pattern);
        cairo_fill(cr);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    state.counters["pixels/s"] = benchmark::Counter(static_cast<double>(width) * height, benchmark::Counter::kIsIterationInvariantRate);
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(image);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// Registers 74 benchmarks: 36 VexaFill and 12 CairoFill, 14 comparisons of the 300-shape scene at
// two widths, 8 in the shape-count sweep and 4 in the frame-size sweep.
void registerAll() {
    for (int64_t kind = 0; kind < kFillKinds; ++kind) {
        for (int64_t width : {550, 1100}) {
            for (int64_t m : {1, 2, 4}) {
                benchmark::RegisterBenchmark("VexaFill", BM_VexaFill)->Args({kind, width, m})->Unit(benchmark::kMillisecond);
            }
            benchmark::RegisterBenchmark("CairoFill", BM_CairoFill)->Args({kind, width})->Unit(benchmark::kMillisecond);
        }
    }
    for (int64_t width : {550, 1100}) {
        for (int64_t shapes : {300}) {
            for (int64_t m : {1, 2, 4}) {
                benchmark::RegisterBenchmark("Vexa", BM_Vexa, false, true)->Args({width, m, shapes})->Unit(benchmark::kMillisecond);
            }
            // The edge-building variant runs only at sampling factor 4.
            benchmark::RegisterBenchmark("VexaBuild", BM_Vexa, true, true)->Args({width, 4, shapes})->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark("Cairo", BM_Cairo)->Args({width, shapes})->Unit(benchmark::kMillisecond);
            for (int64_t m : {1, 4}) {
                benchmark::RegisterBenchmark("VexaScalar", BM_Vexa, false, false)->Args({width, m, shapes})->Unit(benchmark::kMillisecond);
            }
        }
    }
    // Growth with the number of shapes at HIGH quality.
    for (int64_t shapes : {50, 100, 600, 1200}) {
        benchmark::RegisterBenchmark("Vexa", BM_Vexa, false, true)->Args({550, 4, shapes})->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Cairo", BM_Cairo)->Args({550, shapes})->Unit(benchmark::kMillisecond);
    }
    // Growth with the frame size.
    for (int64_t width : {275, 2200}) {
        benchmark::RegisterBenchmark("Vexa", BM_Vexa, false, true)->Args({width, 4, 300})->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Cairo", BM_Cairo)->Args({width, 300})->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

// Registration comes before Initialize so that command-line filters see these names; unrecognized
// arguments end the run with status 1.
int main(int argc, char** argv) {
    registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
