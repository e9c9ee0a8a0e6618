#include "player/composition/instance_edges.h"

#include "movie/character_dictionary.h"
#include "movie/display_object.h"
#include "movie/movie_stream.h"
#include "movie/movie_bitmaps.h"
#include "player/composition/render_cache.h"
#include "player/composition/stage_view.h"
#include "player/composition/stage_walk.h"
#include "render/geometry.h"
#include "render/shape_parser.h"
#include "text/static_text.h"

namespace vexa::composition {

namespace {

ShapeSource sourceOf(const CharacterDef& def) {
    ShapeSource source;
    source.data = def.bytes();
    source.size = source.data ? def.data.length : 0;
    source.version = def.owner ? def.owner->version : 0;
    source.tagCode = def.tagCode;
    return source;
}

// Appends the node's own shape (at matrix) to the cache: a plain or morph shape or the
// glyphs of static text. Later: edit text fields; buttons, video and clips draw nothing
// themselves.
void buildOwnShape(StageView& view, const DisplayObject& node, const Matrix& matrix, const ColorTransform& cx,
                   Paint* maskPaint, InstanceRenderCache& cache) {
    const CharacterDef* def = node.character;
    if (!def || (def->kind != kindShape && def->kind != kindMorphShape && def->kind != kindStaticText)) return;
    BitmapLookupContext lookup{def->owner, &cache.heldBitmaps};
    ShapeBuildParams params;
    params.matrix = matrix;
    params.colorTransform = cx;
    params.deviceBounds = ownBounds(view, node, matrix);
    params.samplingFactor = view.samplingFactor;
    params.fillsOnly = maskPaint != nullptr;
    params.maskPaint = maskPaint;
    params.bitmaps = bitmapLookupFor(lookup);
    cache.pools = &view.pools;
    if (def->kind == kindStaticText) {
        buildStaticTextEdges(view.pools, *def, params, cache.shape);
        return;
    }
    ShapeSource source = sourceOf(*def);
    if (def->kind == kindShape) buildShapeEdges(view.pools, source, params, cache.shape);
    else buildMorphEdges(view.pools, source, params, node.ratio, cache.shape);
}

// Every visible instance below node adds its fills to the mask.
void gatherMask(StageView& view, DisplayObject& node, const Matrix& matrix, Paint* maskPaint, InstanceRenderCache& cache) {
    for (DisplayObject* child = node.firstChild; child; child = child->next) {
        if (!child->visible) continue;
        Matrix childFull = childMatrix(*child, matrix);
        buildOwnShape(view, *child, childFull, ColorTransform{}, maskPaint, cache);
        child->inRenderCache = 1;
        gatherMask(view, *child, childFull, maskPaint, cache);
    }
}

Paint* maskPaintOf(const InstanceRenderCache& cache) {
    for (Paint* p = cache.shape.paints; p; p = p->next) {
        if (p->kind == PaintKind::mask) return p;
    }
    return nullptr;
}

}  // namespace

const ShapeEdges* ensureInstanceEdges(StageView& view, DisplayObject& node, const Matrix& matrix,
                                      const ColorTransform& cx) {
    InstanceRenderCache* cache = renderCacheOf(node);
    if (!cache) return nullptr;
    if (!cache->built) {
        buildOwnShape(view, node, matrix, cx, nullptr, *cache);
        cache->built = true;
    }
    return &cache->shape;
}

Paint* ensureMaskEdges(StageView& view, DisplayObject& node, const Matrix& matrix) {
    InstanceRenderCache* found = renderCacheOf(node);
    if (!found) return nullptr;
    InstanceRenderCache& cache = *found;
    if (cache.built) return maskPaintOf(cache);
    cache.built = true;
    cache.pools = &view.pools;
    Paint* mask = newPaint(view.pools, cache.shape);
    if (!mask) return nullptr;
    mask->kind = PaintKind::mask;
    mask->transparent = true;
    buildOwnShape(view, node, matrix, ColorTransform{}, mask, cache);
    gatherMask(view, node, matrix, mask, cache);
    return mask;
}

}  // namespace vexa::composition
