// Fill and line style arrays of shapes and morph shapes, read into the parser's tables.
#include "base/memory_pools.h"
#include "render/geometry.h"
#include "render/shape_parser.h"

namespace vexa {

namespace {

// A 255 byte escapes to a 16-bit count: 255 then 300 gives 300, so counts range 0..65535.
int32_t readCount(TagReader& in) {
    int32_t count = in.readU8();
    if (count == 255) count = in.readU16();
    return count;
}

// v = s + (e - s) * ratio, the morph interpolation of one value.
int32_t morphValue(const ShapeParser& p, int32_t start, int32_t end) {
    // The difference is taken and added with wrapping arithmetic, so extreme start and end values
    // wrap instead of overflowing.
    return wrapAdd(start, fixedMul(p.ratio, wrapSub(end, start)));
}

PackedRGBA morphColor(const ShapeParser& p, PackedRGBA start, PackedRGBA end) {
    // Each channel is interpolated on its own, alpha included.
    return packRGBA(static_cast<uint32_t>(morphValue(p, redOf(start), redOf(end))),
                    static_cast<uint32_t>(morphValue(p, greenOf(start), greenOf(end))),
                    static_cast<uint32_t>(morphValue(p, blueOf(start), blueOf(end))),
                    static_cast<uint32_t>(morphValue(p, alphaOf(start), alphaOf(end))));
}

Matrix morphMatrix(const ShapeParser& p, const Matrix& s, const Matrix& e) {
    return Matrix{morphValue(p, s.a, e.a), morphValue(p, s.b, e.b),   morphValue(p, s.c, e.c),
                  morphValue(p, s.d, e.d), morphValue(p, s.tx, e.tx), morphValue(p, s.ty, e.ty)};
}

PackedRGBA readColor(ShapeParser& p) {
    TagReader& in = p.records.reader;
    return p.rgba ? in.readPackedRGBA() : in.readPackedRGB();
}

// A color through the morph (start and end) or plain form.
PackedRGBA readStyleColor(ShapeParser& p) {
    PackedRGBA start = readColor(p);
    if (!p.morph) return start;
    return morphColor(p, start, readColor(p));
}

// Both morph matrices are always read so the reader stays in step; bitmap fills ask for the start
// matrix without interpolation.
Matrix readStyleMatrix(ShapeParser& p, bool interpolate) {
    TagReader& in = p.records.reader;
    Matrix start = in.readMatrix();
    if (!p.morph) return start;
    Matrix end = in.readMatrix();
    return interpolate ? morphMatrix(p, start, end) : start;
}

// Every stop is read even when paint is null (mask layers) or past kMaxGradientStops, so the
// reader ends at the next style.
void readGradient(ShapeParser& p, Paint* paint, uint8_t type) {
    TagReader& in = p.records.reader;
    Matrix matrix = readStyleMatrix(p, true);
    int32_t count = in.readU8();
    uint8_t ratios[kMaxGradientStops] = {};
    PackedRGBA colors[kMaxGradientStops] = {};
    bool transparentStop = false;
    // Stops past the eighth are read and dropped.
    for (int32_t i = 0; i < count && !p.records.pastEnd(); ++i) {
        int32_t ratio = in.readU8();
        PackedRGBA color = readColor(p);
        if (p.morph) {
            int32_t endRatio = in.readU8();
            PackedRGBA endColor = readColor(p);
            ratio = morphValue(p, ratio, endRatio);
            color = morphColor(p, color, endColor);
        }
        if (i >= kMaxGradientStops) continue;
        ratios[i] = static_cast<uint8_t>(ratio);
        colors[i] = color;
        // A paint is marked transparent when a kept stop has alpha below 255, or when the color
        // transform can lower alpha.
        if (alphaOf(color) != 255) transparentStop = true;
    }
    if (!paint) return;
    paint->kind = PaintKind::gradient;
    paint->fillType = type;
    paint->fillMatrix = matrix;
    paint->objectMatrix = p.params->matrix;
    paint->movieVersion = p.records.reader.version;
    // The raw stop count is kept until the transform is applied, then clamped to
    // kMaxGradientStops.
    paint->stopCount = count;
    for (int32_t i = 0; i < kMaxGradientStops; ++i) {
        paint->stopRatios[i] = ratios[i];
        paint->stopColors[i] = colors[i];
    }
    paint->transparent = transparentStop;
    const ColorTransform& cx = p.params->colorTransform;
    if (cx.flags != 0) {
        cxformApplyToStops(cx, paint->stopCount, paint->stopColors);
        if (cx.aMul < 256 || cx.aAdd < 0) paint->transparent = true;
    }
    if (paint->stopCount > kMaxGradientStops) paint->stopCount = kMaxGradientStops;
}

void readBitmapFill(ShapeParser& p, Paint* paint, uint8_t type) {
    // The id and matrix are read before the null-paint check so the reader advances for mask
    // layers too.
    uint16_t id = p.records.reader.readU16();
    Matrix matrix = readStyleMatrix(p, false);
    if (!paint) return;
    const BitmapLookup& lookup = p.params->bitmaps;
    Bitmap* bitmap = lookup.find ? lookup.find(lookup.context, id) : nullptr;
    if (!bitmap) return;  // stays solid opaque red
    paint->kind = PaintKind::bitmap;
    paint->fillType = type;
    paint->bitmap = bitmap;
    paint->fillMatrix = matrix;
    paint->objectMatrix = p.params->matrix;
    paint->movieVersion = p.records.reader.version;
    paint->colorTransform = p.params->colorTransform;
}

// A table of count + 1 entries: in place when it fits, else allocated.
template <typename Entry>
bool sizeTable(Entry*& table, Entry* inPlace, int32_t inPlaceEntries, int32_t count) {
    // A previously allocated table is freed and the in-place one restored before sizing again.
    if (table != inPlace) engineFree(table);
    table = inPlace;
    // Example: the fill table holds 256 in place, so 255 fills fit and 256 fills allocate 257
    // entries. On allocation failure the table is left in place and false is returned.
    if (count + 1 > inPlaceEntries) {
        table = static_cast<Entry*>(engineAlloc(sizeof(Entry) * static_cast<size_t>(count + 1)));
        if (!table) {
            table = inPlace;
            return false;
        }
    }
    // Every entry, index 0 (none) included, starts as a default value.
    for (int32_t i = 0; i <= count; ++i) table[i] = Entry{};
    return true;
}

}  // namespace

void setSolidColor(Paint& paint, PackedRGBA color, const ColorTransform& cx) {
    color = cxformApply(cx, color);
    uint32_t alpha = alphaOf(color);
    ChannelColor c{static_cast<uint16_t>(blueOf(color)), static_cast<uint16_t>(greenOf(color)),
                   static_cast<uint16_t>(redOf(color)), static_cast<uint16_t>(alpha)};
    paint.kind = PaintKind::solid;
    paint.transparent = false;
    // Opaque colors keep their channels; lower alpha premultiplies by (alpha + 1) >> 8: alpha 127
    // and red 200 give 128 * 200 >> 8 = 100.
    if (alpha <= 254) {
        c.red = static_cast<uint16_t>(((alpha + 1) * c.red) >> 8);
        c.green = static_cast<uint16_t>(((alpha + 1) * c.green) >> 8);
        c.blue = static_cast<uint16_t>(((alpha + 1) * c.blue) >> 8);
        paint.transparent = true;
    }
    paint.color = c;
}

bool readStyleArrays(ShapeParser& p) {
    TagReader& in = p.records.reader;
    const ShapeBuildParams& params = *p.params;
    // Line styles are dropped for fills-only builds and for mask layers.
    bool keepLines = !params.fillsOnly && !params.maskPaint;

    // The counts start at zero and rise entry by entry, so after a failure they cover only the
    // entries filled so far.
    p.fillCount = 0;
    p.lineCount = 0;
    int32_t fillCount = readCount(in);
    if (p.records.pastEnd() || !sizeTable(p.fills, p.fillsInPlace, kStylesInPlace + 1, fillCount)) return false;
    for (int32_t i = 1; i <= fillCount; ++i) {
        uint8_t type = in.readU8();
        if (p.records.pastEnd()) return false;
        Paint* paint = nullptr;
        if (params.maskPaint) {
            // In a mask layer every fill index maps to the mask paint, and its style bytes are
            // parsed with a null paint and dropped.
            p.fills[i] = params.maskPaint;
        } else {
            paint = newPaint(*p.pools, *p.out);
            if (!paint) return false;
            // Fills of this array are ordered styleBase + 1 upward; lines follow after all fills
            // of the same array.
            paint->order = static_cast<uint32_t>(p.styleBase + i);
            p.fills[i] = paint;
        }
        p.fillCount = i;
        // Type bit 0x10 selects a gradient, 0x40 a bitmap; anything else is a solid color.
        if (type & 0x10) {
            readGradient(p, paint, type);
        } else if (type & 0x40) {
            readBitmapFill(p, paint, type);
        } else {
            PackedRGBA color = readStyleColor(p);
            if (paint) setSolidColor(*paint, color, params.colorTransform);
        }
        if (p.records.pastEnd()) return false;
    }

    int32_t lineCount = readCount(in);
    if (p.records.pastEnd() || !sizeTable(p.lines, p.linesInPlace, kStylesInPlace + 2, lineCount)) return false;
    for (int32_t i = 1; i <= lineCount; ++i) {
        int32_t width = in.readU16();
        if (p.morph) width = morphValue(p, width, in.readU16());
        PackedRGBA color = readStyleColor(p);
        if (p.records.pastEnd()) return false;
        p.lineCount = i;
        // Dropped line styles are still read so the reader advances; their entries keep a null
        // paint, which selectLine treats as no line.
        if (!keepLines) continue;
        Paint* paint = newPaint(*p.pools, *p.out);
        if (!paint) return false;
        paint->order = static_cast<uint32_t>(p.styleBase + fillCount + i);
        setSolidColor(*paint, color, params.colorTransform);
        // The width is taken from twips into device sub-pixels by the object matrix.
        p.lines[i] = LineStyleEntry{transformWidth(params.matrix, width), paint};
    }
    return true;
}

}  // namespace vexa
