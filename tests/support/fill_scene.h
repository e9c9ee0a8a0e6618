// Helpers for fill and bitmap tests: bitmaps made from texels, a shelf that resolves bitmap fills,
// surfaces of any pixel format, shapes in whole pixels and a render with chosen settings.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "render/bitmaps/bitmap.h"
#include "render/edges.h"
#include "render/geometry.h"
#include "render/rasterizer.h"
#include "render/shape_parser.h"
#include "render/target_bitmap.h"
#include "support/shape_writer.h"

namespace vexa::test {

// A 32-bit texel or pixel: bytes blue, green, red, alpha.
constexpr uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return b | (g << 8) | (r << 16) | (a << 24); }
constexpr uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return argb(255, r, g, b); }

// A bitmap whose pixels the test owns.
struct TestBitmap {
    Bitmap bitmap;
    std::vector<uint32_t> words;  // pixel storage, 32-bit aligned
    BitmapPalette palette;

    TestBitmap() = default;
    TestBitmap(const TestBitmap&) = delete;
};
// Texels row by row (width x height), premultiplied.
void fillBitmap32(TestBitmap& b, int32_t width, int32_t height, const std::vector<uint32_t>& texels, bool hasAlpha);
void fillBitmap555(TestBitmap& b, int32_t width, int32_t height, const std::vector<uint16_t>& values);
void fillBitmap8(TestBitmap& b, int32_t width, int32_t height, const std::vector<uint8_t>& indexes,
                 const std::vector<uint32_t>& colors);

// Resolves bitmap fill ids to bitmaps for the shape parser.
struct BitmapShelf {
    std::map<uint16_t, Bitmap*> bitmaps;
    BitmapLookup lookup();
};

// A target of any format; pixels read back as 32-bit colors through the format.
struct Surface {
    TargetBitmap bitmap;
    Surface(int32_t format, int32_t width, int32_t height);
    RenderTarget& target() { return bitmap.target(); }
    uint32_t at(int32_t x, int32_t y) const;
    // Raw pixel value (index, 16-bit word, 24 or 32 bits).
    uint32_t raw(int32_t x, int32_t y) const;
};

// Shapes whose coordinates are whole pixels (the object matrix scales by m).
struct FillScene {
    RenderPools pools;
    std::vector<ShapeEdges> shapes;
    BitmapShelf shelf;
    ColorTransform colorTransform;
    int32_t version = 8;

    FillScene() = default;
    FillScene(const FillScene&) = delete;
    ~FillScene();
    // A rectangle [x0, x1) x [y0, y1) in pixels filled with the style; its paint.
    Paint* rectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const FillStyle& fill, int32_t m);
    // Any shape body (tag code 32) at the matrix of whole pixels to sub-pixels.
    void add(const std::vector<uint8_t>& body, int32_t m);
};

struct DrawSettings {
    int32_t m = 1;
    bool smoothBitmaps = false;
    int32_t ditherMode = kDitherNone;
    bool ditherSolids = true;
    bool vectorUnit = true;
    std::optional<PackedRGBA> background = packRGBA(255, 255, 255);
};

void draw(Surface& surface, FillScene& scene, const DrawSettings& settings = {});

// A background instance: one opaque paint toggled by two edges at the sides of the
// rasterizer's sub-pixel clip, so it covers all of it.
void buildBackground(RenderPools& pools, ShapeEdges& out, const Rect& subClip, PackedRGBA color);

// A style matrix: scale (16.16), rotation in degrees, translation in pixels.
Matrix fillMatrix(Fixed scale, int32_t degrees = 0, int32_t tx = 0, int32_t ty = 0);

}  // namespace vexa::test
