// Shape definitions to edges: the ShapeParser reads the style arrays and records of a
// shape, morph shape or glyph straight from the movie bytes, transforms every point into
// device sub-pixels and hands curves to the edge builder and the stroker.
#pragma once

#include <cstdint>

#include "render/edges.h"
#include "render/shape_records.h"
#include "render/stroker.h"

namespace vexa {

// Definition tag codes whose bytes the parser reads.
constexpr int32_t kTagShape = 2;
constexpr int32_t kTagShape2 = 22;
constexpr int32_t kTagShape3 = 32;
constexpr int32_t kTagMorphShape = 46;

// A definition in place in the movie buffer: for shapes the bytes after the bounds (style
// arrays, then records); for morph shapes the bytes after the two bounds (the end-shape
// offset first); for glyphs the glyph's own bytes (index bits, then records).
struct ShapeSource {
    const uint8_t* data = nullptr;
    int32_t size = 0;
    int32_t version = 0;  // the movie's version byte
    int32_t tagCode = 0;
};

// Finds the bitmap a bitmap fill names: the decoded Bitmap of the character (after making
// sure it is decoded), or null when the id is missing or not a bitmap.
struct BitmapLookup {
    Bitmap* (*find)(void* context, uint16_t characterId) = nullptr;
    void* context = nullptr;
};

struct ShapeBuildParams {
    Matrix matrix;                  // twips to device sub-pixels
    ColorTransform colorTransform;  // flags 0: none
    Rect deviceBounds;              // the object's device bounds, for the clipping decision
    int32_t samplingFactor = 1;
    bool fillsOnly = false;         // drop every line style
    Paint* maskPaint = nullptr;     // a mask layer: every fill becomes this paint
    BitmapLookup bitmaps;
};

struct LineStyleEntry {
    int32_t width = 0;  // device sub-pixels
    Paint* paint = nullptr;
};

constexpr int32_t kStylesInPlace = 255;

struct ShapeParser {
    ShapeRecordReader records;
    RenderPools* pools = nullptr;
    ShapeEdges* out = nullptr;
    const ShapeBuildParams* params = nullptr;
    bool rgba = false;
    bool morph = false;
    bool winding = false;
    uint16_t ratio = 0;

    // Entry 0 of each table means none.
    Paint* fillsInPlace[kStylesInPlace + 1] = {};
    Paint** fills = fillsInPlace;
    int32_t fillCount = 0;
    LineStyleEntry linesInPlace[kStylesInPlace + 2] = {};
    LineStyleEntry* lines = linesInPlace;
    int32_t lineCount = 0;
    int32_t styleBase = 0;

    Point device;  // the current point on the device
    int32_t fill0 = 0, fill1 = 0, line = 0;
    // Mask layers: which sides of the current edges are inside (bit 0 fill0, bit 1 fill1).
    uint8_t maskSides = 0;

    EdgeBuilder builder;
    Stroker stroker;

    ShapeParser(RenderPools& pools, ShapeEdges& out, const ShapeBuildParams& params, const ShapeSource& source);
    ~ShapeParser();
    ShapeParser(const ShapeParser&) = delete;
    ShapeParser& operator=(const ShapeParser&) = delete;
};

// Reads one fill and one line style array (plain or morph form, by parser.morph) into the
// parser's tables. False when the bytes run out or a paint cannot be allocated.
bool readStyleArrays(ShapeParser& parser);

// Applies a style change record: index checks, fill selection and rule, strokes.
// False when new style arrays could not be read.
bool applyStyleChange(ShapeParser& parser, const ShapeRecord& record);
// Sends one device curve to the edge builder (when a fill is selected) and the stroker.
void drawCurve(ShapeParser& parser, const Curve& curve);
// Reads records to the end: style changes are applied, and every edge record becomes the
// device curve that edgeCurve makes of it. True when the records were read to their end.
using EdgeCurveMaker = Curve (*)(ShapeParser& parser, const ShapeRecord& record, void* context);
bool readShapeRecords(ShapeParser& parser, EdgeCurveMaker edgeCurve, void* context);

// Appends the edges and paints of a shape at the given matrix. True when the records
// were read to their end.
bool buildShapeEdges(RenderPools& pools, const ShapeSource& source, const ShapeBuildParams& params,
                     ShapeEdges& out);
// The same for a morph shape at a ratio (0..65535).
bool buildMorphEdges(RenderPools& pools, const ShapeSource& source, const ShapeBuildParams& params,
                     uint16_t ratio, ShapeEdges& out);
// A glyph outline: fill style 1 is the given paint, filled with the winding rule.
bool buildGlyphEdges(RenderPools& pools, const ShapeSource& glyph, const Matrix& matrix, Paint* paint,
                     int32_t samplingFactor, ShapeEdges& out);
// The same with the parser's settings (matrix, sampling, device bounds); with a mask
// paint in them the glyph joins a mask layer and paint is not used.
bool buildGlyphEdges(RenderPools& pools, const ShapeSource& glyph, const ShapeBuildParams& params, Paint* paint,
                     ShapeEdges& out);

// Makes paint a solid fill of the color after the color transform, premultiplied when
// not opaque.
void setSolidColor(Paint& paint, PackedRGBA color, const ColorTransform& colorTransform);

}  // namespace vexa
