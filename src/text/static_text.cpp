#include "text/static_text.h"

#include <algorithm>
#include <vector>

#include "movie/character_dictionary.h"
#include "render/geometry.h"
#include "text/glyph_cache.h"
#include "text/text_records.h"
#include "text/text_renderer.h"

namespace vexa {

namespace {

constexpr int32_t kCoverageBandRows = 32;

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
void walkStaticText(const CharacterDef& text, const PreparedText& prepared, Visit visit) {
    EmbeddedTextRenderer embedded;
    DeviceTextRenderer device;
    TextRenderer* renderer = nullptr;
    bool first = true;
    // The font and height selected last: records that name them again keep the renderer.
    const CharacterDef* selectedFont = nullptr;
    int32_t selectedHeight = 0;
    for (const PreparedRecord& record : prepared.records) {
        if (record.fontChanged || first) {
            const CharacterDef* font = record.hasFont && text.owner ? findCharacter(*text.owner, record.fontId) : nullptr;
            const bool same = !first && font && font == selectedFont && record.height == selectedHeight;
            first = false;
            if (!same) {
                renderer = nullptr;
                selectedFont = font;
                selectedHeight = record.height;
                FontView view;
                if (font && readFont(*font, view)) {
                    // A font that has codes but no outlines names a system family.
                    TextRenderer* chosen = view.codeCount > 0 && fontWithoutOutlines(view)
                                               ? static_cast<TextRenderer*>(&device)
                                               : static_cast<TextRenderer*>(&embedded);
                    if (chosen->selectFont(view, record.height)) renderer = chosen;
                }
            }
        }
        if (!renderer) continue;
        const PreparedGlyph* glyph = prepared.glyphs.data() + record.firstGlyph;
        for (uint32_t i = 0; i < record.glyphCount; ++i) {
            visit(*renderer, record.color, static_cast<int32_t>(glyph[i].index), glyph[i].x, record.y);
        }
    }
}

// Builds the edges of the glyphs that keep(renderer, placed) accepts.
template <typename Keep>
void buildGlyphs(RenderPools& pools, const CharacterDef& text, const ShapeBuildParams& params, ShapeEdges& out,
                 Keep keep) {
    PreparedText prepared;
    if (!prepareText(text, prepared)) return;
    Matrix textToDevice;
    matrixConcat(prepared.textMatrix, params.matrix, textToDevice);
    GlyphTarget target;
    target.pools = &pools;
    target.out = &out;
    target.params = params;
    TextPaints paints{&pools, &out, &params.colorTransform, {}};
    walkStaticText(text, prepared, [&](TextRenderer& renderer, PackedRGBA color, int32_t index, int32_t x, int32_t y) {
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

namespace {

// One walk of the records: the mask of every glyph, or false at the first glyph
// without one when every glyph must have one.
bool placeGlyphs(const CharacterDef& text, const ShapeBuildParams& params, GlyphCache& glyphs, PlacedText& placed,
                 bool everyGlyph) {
    placed.glyphs.clear();
    placed.box = Rect{};
    const PreparedText* prepared = preparedTextOf(glyphs, text);
    if (!prepared) return true;
    Matrix textToDevice;
    matrixConcat(prepared->textMatrix, params.matrix, textToDevice);
    Paint paint;
    PackedRGBA paintColor = 0;
    bool colored = false;
    bool complete = true;
    Rect box{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
    walkStaticText(text, *prepared, [&](TextRenderer& renderer, PackedRGBA color, int32_t index, int32_t x, int32_t y) {
        PlacedGlyph glyph;
        if (!complete || !renderer.placeGlyph(index, x, y, textToDevice, glyph)) return;
        int32_t px = 0, py = 0;
        const CoverageMask* mask = glyphCoverage(glyphs, renderer, glyph, params.samplingFactor, px, py);
        if (!mask) {
            complete = !everyGlyph;
            return;
        }
        if (mask->width == 0) return;
        if (!colored || color != paintColor) {
            setSolidColor(paint, color, params.colorTransform);
            paintColor = color;
            colored = true;
        }
        placed.glyphs.push_back({mask, px, py, py + mask->height, paint.color, paint.transparent});
        box.xmin = std::min(box.xmin, px);
        box.xmax = std::max(box.xmax, px + mask->width);
        box.ymin = std::min(box.ymin, py);
        box.ymax = std::max(box.ymax, py + mask->height);
    });
    if (!placed.glyphs.empty()) placed.box = box;
    return complete;
}

// Places the glyphs again while masks went as they were found (a font's bytes that
// changed under a cached outline): masks found before then are gone.
bool placeAll(const CharacterDef& text, const ShapeBuildParams& params, GlyphCache& glyphs, PlacedText& placed,
              bool everyGlyph) {
    for (int32_t attempt = 0; attempt < 3; ++attempt) {
        placed.generation = glyphs.generation;
        if (!placeGlyphs(text, params, glyphs, placed, everyGlyph)) return false;
        if (placed.generation == glyphs.generation) return true;
    }
    placed.glyphs.clear();
    return true;
}

}  // namespace

bool placeCachedText(const CharacterDef& text, const ShapeBuildParams& params, GlyphCache& glyphs,
                     PlacedText& placed) {
    if (placeAll(text, params, glyphs, placed, true)) return true;
    placed.glyphs.clear();
    trimGlyphCache(glyphs);
    return false;
}

void drawPlacedText(const CharacterDef& text, const ShapeBuildParams& params, GlyphCache& glyphs,
                    PlacedText& placed, const RenderTarget& target, const Rect& pixelClip, CoverageCanvas& canvas) {
    if (placed.generation != glyphs.generation) placeAll(text, params, glyphs, placed, false);
    // Gathered over the part of the clip the masks reach, a band of rows at a time so
    // that what is gathered stays in the processor's cache, each band composed at once.
    const Rect reach = rectIntersect(placed.box, pixelClip);
    if (!placed.glyphs.empty() && !reach.isEmpty() && reach.ymin < reach.ymax) {
        const int32_t bandCount = (reach.ymax - reach.ymin + kCoverageBandRows - 1) / kCoverageBandRows;
        // The glyphs of each band in drawing order: counted, then placed (a glyph can
        // reach into two bands or more).
        std::vector<uint32_t>& starts = placed.bandStarts;
        std::vector<uint32_t>& order = placed.bandOrder;
        starts.assign(static_cast<size_t>(bandCount) + 1, 0);
        auto bandsOf = [&](const GlyphPlacement& p, int32_t& firstBand, int32_t& lastBand) {
            const int32_t first = std::max(p.y, reach.ymin) - reach.ymin;
            const int32_t last = std::min(p.bottom, reach.ymax) - 1 - reach.ymin;
            firstBand = first / kCoverageBandRows;
            lastBand = first <= last ? last / kCoverageBandRows : firstBand - 1;
        };
        for (const GlyphPlacement& p : placed.glyphs) {
            int32_t firstBand = 0, lastBand = 0;
            bandsOf(p, firstBand, lastBand);
            for (int32_t b = firstBand; b <= lastBand; ++b) ++starts[static_cast<size_t>(b) + 1];
        }
        for (int32_t b = 0; b < bandCount; ++b) starts[static_cast<size_t>(b) + 1] += starts[static_cast<size_t>(b)];
        order.resize(starts[static_cast<size_t>(bandCount)]);
        for (size_t i = 0; i < placed.glyphs.size(); ++i) {
            int32_t firstBand = 0, lastBand = 0;
            bandsOf(placed.glyphs[i], firstBand, lastBand);
            for (int32_t b = firstBand; b <= lastBand; ++b) order[starts[static_cast<size_t>(b)]++] = static_cast<uint32_t>(i);
        }
        // Each band's start moved to the next band's: band b runs from starts[b - 1].
        uint32_t from = 0;
        for (int32_t b = 0; b < bandCount; ++b) {
            const uint32_t end = starts[static_cast<size_t>(b)];
            const int32_t top = reach.ymin + b * kCoverageBandRows;
            const Rect band{reach.xmin, reach.xmax, top, std::min(top + kCoverageBandRows, reach.ymax)};
            if (from < end && beginCoverage(canvas, target, band, params.samplingFactor)) {
                for (uint32_t k = from; k < end; ++k) {
                    const GlyphPlacement& p = placed.glyphs[order[k]];
                    addCoverage(canvas, *p.mask, p.x, p.y, p.color, p.transparent);
                }
                finishCoverage(canvas);
            }
            from = end;
        }
    }
    trimGlyphCache(glyphs);
}

bool hitTestStaticText(const CharacterDef& text, Point local) {
    return !text.bounds.isEmpty() && rectContainsPoint(text.bounds, local);
}

}  // namespace vexa
