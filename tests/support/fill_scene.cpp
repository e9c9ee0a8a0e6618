/*
 * Supports rasterizer tests. The TestBitmap fillers set up owned pixel buffers in a few formats, a
 * BitmapShelf resolves bitmap ids for shape fills, and FillScene turns shape tag bodies into edge
 * lists held in its pools. draw sets up a Rasterizer on a Surface, adds an optional solid
 * background and then every scene shape in insertion order, renders, and frees the background.
 * Surface reads pixels back either as packed ARGB channels or as the raw stored bits. FillScene
 * releases its shapes' edges on destruction, so those shapes must be built with its own pools.
 */
#include "support/fill_scene.h"

#include <cstring>


namespace vexa::test {

namespace {

void setBitmap(TestBitmap& b, int32_t format, int32_t width, int32_t height) {
    int32_t rowBytes = bitmapRowBytes(format, width);
    // Storage is a vector of 32-bit words, rounded up from the byte size so the pixels are 4-byte
    // aligned; 10 bytes need 3 words.
    b.words.assign((static_cast<size_t>(rowBytes) * height + 3) / 4, 0);
    b.bitmap = Bitmap{};
    // The bitmap points into words, so reassigning words leaves it pointing at freed storage.
    b.bitmap.pixels = reinterpret_cast<uint8_t*>(b.words.data());
    b.bitmap.format = format;
    b.bitmap.width = width;
    b.bitmap.height = height;
    b.bitmap.rowBytes = rowBytes;
}

Bitmap* findOnShelf(void* context, uint16_t id) {
    auto& bitmaps = static_cast<BitmapShelf*>(context)->bitmaps;
    auto it = bitmaps.find(id);
    // An id not on the shelf gives null.
    return it == bitmaps.end() ? nullptr : it->second;
}

}  // namespace

void fillBitmap32(TestBitmap& b, int32_t width, int32_t height, const std::vector<uint32_t>& texels, bool hasAlpha) {
    setBitmap(b, kBitmap32, width, height);
    std::memcpy(b.bitmap.pixels, texels.data(), texels.size() * 4);
    b.bitmap.hasAlpha = hasAlpha;
}

void fillBitmap555(TestBitmap& b, int32_t width, int32_t height, const std::vector<uint16_t>& values) {
    setBitmap(b, kBitmap555, width, height);
    for (int32_t y = 0; y < height; ++y) {
        // Rows are copied one at a time because rowBytes can exceed width times 2, while the input
        // values are packed width to a row.
        std::memcpy(b.bitmap.pixels + y * b.bitmap.rowBytes, values.data() + y * width, static_cast<size_t>(width) * 2);
    }
}

void fillBitmap8(TestBitmap& b, int32_t width, int32_t height, const std::vector<uint8_t>& indexes,
                 const std::vector<uint32_t>& colors) {
    setBitmap(b, kBitmap8Bit, width, height);
    for (int32_t y = 0; y < height; ++y) {
        std::memcpy(b.bitmap.pixels + y * b.bitmap.rowBytes, indexes.data() + y * width, static_cast<size_t>(width));
    }
    b.palette = BitmapPalette{};
    b.palette.count = static_cast<uint32_t>(colors.size());
    // The colors are copied as 32-bit entries into the TestBitmap's own palette, which the bitmap
    // then points to.
    std::memcpy(b.palette.entries, colors.data(), colors.size() * 4);
    b.bitmap.palette = &b.palette;
    // Any color whose top byte is not 255 marks the bitmap as having alpha; setBitmap has already
    // reset the flag.
    for (uint32_t c : colors) b.bitmap.hasAlpha |= (c >> 24) != 255;
}

// The lookup holds a pointer to this shelf, so the shelf must outlive any shape built with it.
BitmapLookup BitmapShelf::lookup() { return BitmapLookup{findOnShelf, this}; }

Surface::Surface(int32_t format, int32_t width, int32_t height) { bitmap.create(format, width, height); }

uint32_t Surface::at(int32_t x, int32_t y) const {
    const RenderTarget& t = bitmap.target();
    const PixelFormatProcs* procs = pixelFormatProcs(t.format, false);
    ChannelColor c;
    // Formats without procs, and palette formats with no palette set, read as 0.
    if (!procs || (isPaletteFormat(t.format) && !t.palette)) return 0;
    procs->readSpan(t, y, x, 1, &c);
    // Channels are packed as ARGB in one word, each cut to 8 bits.
    return (c.blue & 0xFFu) | ((c.green & 0xFFu) << 8) | ((c.red & 0xFFu) << 16) | ((c.alpha & 0xFFu) << 24);
}

uint32_t Surface::raw(int32_t x, int32_t y) const {
    const RenderTarget& t = bitmap.target();
    const uint8_t* row = targetRow(t, y);
    int32_t bits = bitsPerPixel(t.format);
    if (bits < 8) {
        int32_t position = x * bits;
        // Sub-byte pixels are packed from the high bits: with 4 bits, x = 1 sits in the low nibble
        // of byte 0.
        return (row[position >> 3] >> (8 - bits - (position & 7))) & ((1u << bits) - 1);
    }
    uint32_t v = 0;
    // Pixels of a byte or more are read little-endian from their bytes.
    for (int32_t k = 0; k < bits / 8; ++k) v |= static_cast<uint32_t>(row[x * bits / 8 + k]) << (8 * k);
    return v;
}

FillScene::~FillScene() {
    for (ShapeEdges& s : shapes) releaseShapeEdges(pools, s);
}

void FillScene::add(const std::vector<uint8_t>& body, int32_t m) {
    shapes.emplace_back();
    ShapeBuildParams params;
    // m both scales the shape by m in x and y and becomes the sampling factor.
    params.matrix = matrixScale(m * kFixedOne, m * kFixedOne);
    params.colorTransform = colorTransform;
    params.samplingFactor = m;
    params.bitmaps = shelf.lookup();
    ShapeSource source{body.data(), static_cast<int32_t>(body.size()), version, 32};
    buildShapeEdges(pools, source, params, shapes.back());
}

Paint* FillScene::rectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const FillStyle& fill, int32_t m) {
    // The style change selects the first fill style for the rectangle's edges.
    ShapeRecords records(1, 0);
    StyleChange select;
    select.fill1 = 1;
    records.change(select);
    records.rectangle(x0, y0, x1, y1);
    add(shapeBody(32, {fill}, {}, records), m);
    // The returned paint belongs to the scene's last shape and lives until the scene is destroyed.
    return shapes.back().paints;
}

void draw(Surface& surface, FillScene& scene, const DrawSettings& settings) {
    Rasterizer rasterizer;
    rasterizer.useVectorUnit = settings.vectorUnit;
    rasterizer.smoothBitmaps = settings.smoothBitmaps;
    rasterizer.ditherMode = settings.ditherMode;
    rasterizer.ditherSolids = settings.ditherSolids;
    RenderTarget& target = surface.target();
    rasterizer.setTarget(target, Rect{0, target.width, 0, target.height}, settings.m);
    rasterizer.resetBuckets();
    ShapeEdges background;
    if (settings.background) {
        buildBackground(scene.pools, background, rasterizer.subClip(), *settings.background);
        rasterizer.addInstance(background.edges, background.paints, nullptr);
    } else {
        // Without a background the shapes blend over what the surface already holds.
        rasterizer.blendsOverTarget = true;
    }
    for (ShapeEdges& s : scene.shapes) rasterizer.addInstance(s.edges, s.paints, nullptr);
    rasterizer.render();
    // The background is built in the scene's pools, so it is released there once rendering is
    // done.
    releaseShapeEdges(scene.pools, background);
}

void buildBackground(RenderPools& pools, ShapeEdges& out, const Rect& clip, PackedRGBA c) {
    Paint* paint = newPaint(pools, out);
    if (!paint) return;
    paint->color = ChannelColor{static_cast<uint16_t>(blueOf(c)), static_cast<uint16_t>(greenOf(c)),
                                static_cast<uint16_t>(redOf(c)), 255};
    EdgeBuilder builder;
    builder.pools = &pools;
    builder.shape = &out;
    builder.fill0 = paint;
    // Two vertical edges at the clip's sides with a toggle rule fill the span between them,
    // covering the whole clip.
    builder.rule = kRuleToggleOne;
    addEdge(builder, curveFromLine({clip.xmin, clip.ymin}, {clip.xmin, clip.ymax}));
    addEdge(builder, curveFromLine({clip.xmax, clip.ymin}, {clip.xmax, clip.ymax}));
}

Matrix fillMatrix(Fixed scale, int32_t degrees, int32_t tx, int32_t ty) {
    Matrix rotation = matrixRotation(degrees * kDegree);
    Matrix m;
    // Scale is applied before rotation, and the translation is set afterwards so neither of them
    // changes it.
    matrixConcat(matrixScale(scale, scale), rotation, m);
    m.tx = tx;
    m.ty = ty;
    return m;
}

}  // namespace vexa::test
