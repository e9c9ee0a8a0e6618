#include "text/static_text.h"

#include <vector>

#include "movie/character_dictionary.h"
#include "render/geometry.h"
#include "text/glyph_cache.h"
#include "text/text_records.h"
#include "text/text_renderer.h"

namespace vexa {

namespace {

// One solid paint per color, stacked in the order the colors first appear.
struct TextPaints {
    RenderPools* pools = nullptr;
    ShapeEdges* out = nullptr;
    const ColorTransform* colorTransform = nullptr;
    std::vector<std::pair<PackedRGBA, Paint*>> made;

    Paint* paintFor(PackedRGBA color) {
        for (const auto& [known, paint] : made) {
            if (known == color) return paint;
        }
        Paint* paint = newPaint(*pools, *out);
        if (!paint) return nullptr;
        setSolidColor(*paint, color, *colorTransform);
        paint->order = static_cast<uint32_t>(made.size());
        made.emplace_back(color, paint);
        return paint;
    }
};

// The glyphs of a static text in order: visit(renderer, color, glyphIndex, x, y) for
// each glyph of a record whose font can be drawn, (x, y) its pen in text space.
template <typename Visit>
void walkStaticText(const CharacterDef& text, TextRecordReader& records, Visit visit) {
    EmbeddedTextRenderer embedded;
    DeviceTextRenderer device;
    TextRenderer* renderer = nullptr;
    bool first = true;
    while (records.nextRecord()) {
        const TextRecordState& state = records.state;
        if (state.fontChanged || first) {
            first = false;
            renderer = nullptr;
            const CharacterDef* font = state.hasFont && text.owner ? findCharacter(*text.owner, state.fontId) : nullptr;
            FontView view;
            if (font && readFont(*font, view)) {
                // A font that has codes but no outlines names a system family.
                TextRenderer* chosen = view.codeCount > 0 && fontWithoutOutlines(view)
                                           ? static_cast<TextRenderer*>(&device)
                                           : static_cast<TextRenderer*>(&embedded);
                if (chosen->selectFont(view, state.height)) renderer = chosen;
            }
        }
        int32_t x = state.x;
        GlyphEntry glyph;
        while (records.nextGlyph(glyph)) {
            if (renderer) visit(*renderer, state.color, static_cast<int32_t>(glyph.index), x, state.y);
            x = wrapAdd(x, glyph.advance);
        }
        // The next record starts where this one's pen stopped unless it moves it.
        records.state.x = x;
    }
}

// Builds the edges of the glyphs that keep(renderer, placed) accepts.
template <typename Keep>
void buildGlyphs(RenderPools& pools, const CharacterDef& text, const ShapeBuildParams& params, ShapeEdges& out,
                 Keep keep) {
    TextRecordReader records;
    if (!records.open(text)) return;
    Matrix textToDevice;
    matrixConcat(records.textMatrix, params.matrix, textToDevice);
    GlyphTarget target;
    target.pools = &pools;
    target.out = &out;
    target.params = params;
    TextPaints paints{&pools, &out, &params.colorTransform, {}};
    walkStaticText(text, records, [&](TextRenderer& renderer, PackedRGBA color, int32_t index, int32_t x, int32_t y) {
        PlacedGlyph placed;
        if (!renderer.placeGlyph(index, x, y, textToDevice, placed) || !keep(renderer, placed)) return;
        Paint* paint = params.maskPaint ? nullptr : paints.paintFor(color);
        if (paint || params.maskPaint) renderer.glyphEdges(target, placed, paint);
    });
    // Later: the selection highlight of text snapshots (a rectangle under each selected
    // glyph) once the snapshot methods set a selection.
}

}  // namespace

void buildStaticTextEdges(RenderPools& pools, const CharacterDef& text, const ShapeBuildParams& params,
                          ShapeEdges& out) {
    buildGlyphs(pools, text, params, out, [](TextRenderer&, const PlacedGlyph&) { return true; });
}

void buildUncachedTextEdges(RenderPools& pools, const CharacterDef& text, const ShapeBuildParams& params,
                            GlyphCache& glyphs, ShapeEdges& out) {
    int32_t x = 0, y = 0;
    buildGlyphs(pools, text, params, out, [&](TextRenderer& renderer, const PlacedGlyph& placed) {
        return !glyphCoverage(glyphs, renderer, placed, params.samplingFactor, x, y);
    });
    trimGlyphCache(glyphs);
}

void drawCachedText(const CharacterDef& text, const ShapeBuildParams& params, GlyphCache& glyphs,
                    const RenderTarget& target, const Rect& pixelClip, CoverageCanvas& canvas) {
    TextRecordReader records;
    if (!records.open(text)) return;
    Matrix textToDevice;
    matrixConcat(records.textMatrix, params.matrix, textToDevice);
    struct Placement {
        const CoverageMask* mask;
        int32_t x, y;
        ChannelColor color;
        bool transparent;
    };
    std::vector<Placement> placements;
    Rect box;
    Paint paint;
    PackedRGBA paintColor = 0;
    bool colored = false;
    walkStaticText(text, records, [&](TextRenderer& renderer, PackedRGBA color, int32_t index, int32_t x, int32_t y) {
        PlacedGlyph placed;
        if (!renderer.placeGlyph(index, x, y, textToDevice, placed)) return;
        int32_t px = 0, py = 0;
        const CoverageMask* mask = glyphCoverage(glyphs, renderer, placed, params.samplingFactor, px, py);
        if (!mask || mask->width == 0) return;
        if (!colored || color != paintColor) {
            setSolidColor(paint, color, params.colorTransform);
            paintColor = color;
            colored = true;
        }
        placements.push_back({mask, px, py, paint.color, paint.transparent});
        box = rectUnion(box, Rect{px, px + mask->width, py, py + mask->height});
    });
    // Gathered over the part of the clip the masks reach, then composed at once.
    if (!placements.empty() && rectOverlaps(box, pixelClip) &&
        beginCoverage(canvas, target, rectIntersect(box, pixelClip), params.samplingFactor)) {
        for (const Placement& p : placements) addCoverage(canvas, *p.mask, p.x, p.y, p.color, p.transparent);
        finishCoverage(canvas);
    }
    trimGlyphCache(glyphs);
}

bool hitTestStaticText(const CharacterDef& text, Point local) {
    return !text.bounds.isEmpty() && rectContainsPoint(text.bounds, local);
}

}  // namespace vexa
