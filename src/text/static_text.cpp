#include "text/static_text.h"

#include <vector>

#include "movie/character_dictionary.h"
#include "render/geometry.h"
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

}  // namespace

void buildStaticTextEdges(RenderPools& pools, const CharacterDef& text, const ShapeBuildParams& params,
                          ShapeEdges& out) {
    TextRecordReader records;
    if (!records.open(text)) return;
    Matrix textToDevice;
    matrixConcat(records.textMatrix, params.matrix, textToDevice);

    GlyphTarget target;
    target.pools = &pools;
    target.out = &out;
    target.params = params;
    TextPaints paints{&pools, &out, &params.colorTransform, {}};
    EmbeddedTextRenderer embedded;
    DeviceTextRenderer device;
    TextRenderer* renderer = nullptr;
    Paint* paint = nullptr;

    while (records.nextRecord()) {
        const TextRecordState& state = records.state;
        if (state.fontChanged || state.colorChanged || !renderer) {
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
            paint = params.maskPaint ? nullptr : paints.paintFor(state.color);
            if (!paint && !params.maskPaint) renderer = nullptr;
        }
        int32_t x = state.x;
        GlyphEntry glyph;
        while (records.nextGlyph(glyph)) {
            if (renderer) {
                renderer->drawGlyph(target, static_cast<int32_t>(glyph.index), x, state.y, textToDevice, paint);
            }
            x = wrapAdd(x, glyph.advance);
        }
        // The next record starts where this one's pen stopped unless it moves it.
        records.state.x = x;
    }
    // Later: the selection highlight of text snapshots (a rectangle under each selected
    // glyph) once the snapshot methods set a selection.
}

bool hitTestStaticText(const CharacterDef& text, Point local) {
    return !text.bounds.isEmpty() && rectContainsPoint(text.bounds, local);
}

}  // namespace vexa
