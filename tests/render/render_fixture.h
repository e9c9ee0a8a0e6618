// Helpers for drawing tests: a 32-bit canvas, shapes built from written definition bytes
// at a pixel-aligned matrix, and a render of them over an optional background.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render/edges.h"
#include "render/geometry.h"
#include "render/rasterizer.h"
#include "render/shape_parser.h"
#include "support/shape_writer.h"

namespace vexa::test {

// A 32-bit pixel: bytes blue, green, red, alpha.
constexpr uint32_t pixel(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) {
    return b | (g << 8) | (r << 16) | (a << 24);
}

struct Canvas {
    std::vector<uint32_t> pixels;
    RenderTarget target;

    Canvas(int32_t width, int32_t height, uint32_t fill = 0);
    Canvas(const Canvas& other);
    Canvas& operator=(const Canvas&) = delete;
    uint32_t at(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * target.width + x]; }
    // Pixels that differ from value (for "everything else untouched" checks).
    int32_t countNot(uint32_t value) const;
};

// Twips to device sub-pixels at sampling factor m, with an offset in pixels.
Matrix twipsToDevice(int32_t m, int32_t offsetX = 0, int32_t offsetY = 0);

// Shapes built into edges, drawn bottom to top.
struct Scene {
    RenderPools pools;
    std::vector<ShapeEdges> shapes;
    std::vector<Paint*> clips;  // per shape: its clipRef (null: none)

    Scene() = default;
    Scene(const Scene&) = delete;
    ~Scene();

    // Builds a shape body (tag code 2, 22 or 32) at the matrix; returns its index.
    size_t add(const std::vector<uint8_t>& body, int32_t tagCode, const ShapeBuildParams& params);
    size_t add(const std::vector<uint8_t>& body, int32_t tagCode, int32_t m,
               const ColorTransform& cx = ColorTransform{});
    // A mask layer of a shape body; the instances added with clipRef = the returned paint
    // are visible only inside it.
    Paint* addMask(const std::vector<uint8_t>& body, int32_t tagCode, int32_t m, Paint* enclosing = nullptr);
    void setClip(size_t index, Paint* clipRef) { clips[index] = clipRef; }
};

struct RenderOptions {
    std::optional<PackedRGBA> background = packRGBA(255, 255, 255);
    std::optional<Rect> dirty;  // pixels, half-open; default the whole canvas
    bool vectorUnit = true;
};

void render(Canvas& canvas, Scene& scene, int32_t m, const RenderOptions& options = {});

// A rectangle in pixels filled with one color, as shape bytes for tag code 32.
std::vector<uint8_t> rectangleShape(int32_t x0, int32_t y0, int32_t x1, int32_t y1, PackedRGBA color);

// Writes the canvas to $VEXA_TEST_PNG_DIR/name.png when that variable is set.
void savePngIfAsked(const Canvas& canvas, const std::string& name);

}  // namespace vexa::test
