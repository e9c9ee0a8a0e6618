/*
 * Turns a display instance into edges and paints held in its render cache, built at the caller's
 * matrix and color transform the first time they are asked for. buildOwnShape chooses the builder
 * by character kind. It is shared by plain drawing, mask layers and hit testing, with gatherMask
 * and gatherShapes feeding child shapes into the same cache. A cache marked built is reused as it
 * stands, except that one filled for the glyph cache is released before edges are requested from
 * it. Hit testing builds into local pools and a local cache that are released before it returns.
 */
#include "player/composition/instance_edges.h"

#include "movie/character_dictionary.h"
#include "movie/display_object.h"
#include "movie/movie_stream.h"
#include "movie/movie_bitmaps.h"
#include "player/composition/render_cache.h"
#include "player/composition/stage_view.h"
#include "player/composition/stage_walk.h"
#include "render/drawn_shape.h"
#include "render/geometry.h"
#include "render/shape_parser.h"
#include "text/edit_text.h"
#include "text/edit_text_drawing.h"
#include "text/static_text.h"

namespace vexa::composition {

namespace {

ShapeSource sourceOf(const CharacterDef& def) {
    ShapeSource source;
    source.data = def.bytes();
    // A character without bytes gets size zero whatever its data length says. The version comes
    // from def->owner, or zero without one.
    source.size = source.data ? def.data.length : 0;
    source.version = def.owner ? def.owner->version : 0;
    source.tagCode = def.tagCode;
    return source;
}

// What a script drew into a clip, as a tagShape3 definition; empty when nothing is drawn.
ShapeSource drawnSource(DrawnShape& drawing) {
    ShapeSource source;
    // An empty drawing leaves data null, and the caller then skips building.
    const std::vector<uint8_t>* bytes = isDrawnShapeEmpty(drawing) ? nullptr : drawnShapeBytes(drawing);
    if (!bytes) return source;
    source.data = bytes->data();
    source.size = static_cast<int32_t>(bytes->size());
    source.tagCode = kTagShape3;
    return source;
}

ShapeBuildParams buildParams(int32_t samplingFactor, const DisplayObject& node, const Matrix& matrix,
                            const ColorTransform& cx) {
    ShapeBuildParams params;
    params.matrix = matrix;
    params.colorTransform = cx;
    params.deviceBounds = ownBounds(samplingFactor, node, matrix);
    params.samplingFactor = samplingFactor;
    return params;
}

// Appends the node's own shape (at matrix) to the cache: a plain or morph shape, the
// glyphs of static text, an edit text field, or what a script drew into a clip.
// Buttons, video and clips draw nothing else themselves.
void buildOwnShape(RenderPools& pools, int32_t samplingFactor, DisplayObject& node, const Matrix& matrix,
                   const ColorTransform& cx, Paint* maskPaint, InstanceRenderCache& cache) {
    const CharacterDef* def = node.character;
    const bool drawn = node.drawing != nullptr;
    // A script drawing is built whatever the character's kind. Other kinds outside shapes and text
    // return with the cache untouched.
    if (!def || (!drawn && def->kind != kindShape && def->kind != kindMorphShape && def->kind != kindStaticText &&
                 def->kind != kindEditText)) {
        return;
    }
    BitmapLookupContext lookup{def->owner, &cache.heldBitmaps};
    ShapeBuildParams params = buildParams(samplingFactor, node, matrix, cx);
    // With a mask paint only fills are built, and they go into that paint.
    params.fillsOnly = maskPaint != nullptr;
    params.maskPaint = maskPaint;
    params.bitmaps = bitmapLookupFor(lookup);
    // cache.pools records where the edges come from, so release can hand them back.
    cache.pools = &pools;
    if (def->kind == kindStaticText) {
        buildStaticTextEdges(pools, *def, params, cache.shape);
        return;
    }
    if (def->kind == kindEditText) {
        if (EditText* field = editTextOf(node)) buildEditTextEdges(pools, *field, params, cache.shape);
        return;
    }
    // A script drawing replaces the character's own shape, but its version still comes from the
    // character's owner.
    if (drawn) {
        ShapeSource source = drawnSource(*node.drawing);
        source.version = def->owner ? def->owner->version : 0;
        if (source.data) buildShapeEdges(pools, source, params, cache.shape);
        return;
    }
    ShapeSource source = sourceOf(*def);
    // Only shapes and morph shapes reach this point; morph shapes are built at the node's ratio.
    if (def->kind == kindShape) buildShapeEdges(pools, source, params, cache.shape);
    else buildMorphEdges(pools, source, params, node.ratio, cache.shape);
}

// Every visible instance below node adds its fills to the mask.
void gatherMask(StageView& view, DisplayObject& node, const Matrix& matrix, Paint* maskPaint, InstanceRenderCache& cache) {
    // A hidden child adds nothing, and neither does its subtree.
    for (DisplayObject* child = node.firstChild; child; child = child->next) {
        if (!child->visible) continue;
        Matrix childFull = childMatrix(*child, matrix);
        buildOwnShape(view.pools, view.samplingFactor, *child, childFull, ColorTransform{}, maskPaint, cache);
        // Marking the child as cached lets a later change to it invalidate its bounds during the
        // bounds update.
        child->inRenderCache = 1;
        gatherMask(view, *child, childFull, maskPaint, cache);
    }
}

// Every instance from node down that shows itself adds its shape (masks do not).
void gatherShapes(RenderPools& pools, DisplayObject& node, const Matrix& matrix, InstanceRenderCache& cache) {
    // Masks and masked clips stop the walk together with their whole subtree. Hidden instances are
    // still built. A sampling factor of 1 keeps the builder at the matrix's own units.
    if (node.clipDepth != 0 || node.maskedClip) return;
    buildOwnShape(pools, 1, node, matrix, ColorTransform{}, nullptr, cache);
    for (DisplayObject* child = node.firstChild; child; child = child->next) {
        gatherShapes(pools, *child, childMatrix(*child, matrix), cache);
    }
}

Paint* maskPaintOf(const InstanceRenderCache& cache) {
    // Null when the paint list holds no mask paint.
    for (Paint* p = cache.shape.paints; p; p = p->next) {
        if (p->kind == PaintKind::mask) return p;
    }
    return nullptr;
}

}  // namespace

const ShapeEdges* ensureInstanceEdges(StageView& view, DisplayObject& node, const Matrix& matrix,
                                      const ColorTransform& cx) {
    InstanceRenderCache* cache = renderCacheOf(node);
    // Null here means the cache record could not be allocated.
    if (!cache) return nullptr;
    // A glyph-cache build holds no edges, so it is released and rebuilt as edges.
    if (cache->built && cache->glyphsCached) cache->release();
    // A built cache is returned as it is, even when empty; a fresh build happens only after the
    // cache has been released.
    if (!cache->built) {
        buildOwnShape(view.pools, view.samplingFactor, node, matrix, cx, nullptr, *cache);
        cache->built = true;
    }
    return &cache->shape;
}

bool drawsFromGlyphCache(StageView& view, DisplayObject& node, const Matrix& matrix, const ColorTransform& cx) {
    // Only static text qualifies, with glyph caching on, no script drawing and a 32-bit target.
    if (!view.cacheGlyphs || !node.character || node.character->kind != kindStaticText || node.drawing ||
        view.target.format != kPixelFormat32) {
        return false;
    }
    InstanceRenderCache* cache = renderCacheOf(node);
    if (!cache) return false;
    if (!cache->built) {
        // Text with any glyph the cache cannot hold is filled from its outlines entirely.
        const ShapeBuildParams params = buildParams(view.samplingFactor, node, matrix, cx);
        // The decision is made once and stays in glyphsCached until the cache is released.
        cache->glyphsCached = placeCachedText(*node.character, params, view.glyphs, cache->placedText);
        if (!cache->glyphsCached) buildOwnShape(view.pools, view.samplingFactor, node, matrix, cx, nullptr, *cache);
        cache->built = true;
    }
    return cache->glyphsCached;
}

void drawFromGlyphCache(StageView& view, DisplayObject& node, const Matrix& matrix, const ColorTransform& cx) {
    InstanceRenderCache* cache = renderCacheOf(node);
    if (!cache) return;
    // Params are rebuilt at the given matrix, while the glyph placement comes from the cache
    // filled by drawsFromGlyphCache. Drawing is clipped to the rasterizer's pixel clip.
    const ShapeBuildParams params = buildParams(view.samplingFactor, node, matrix, cx);
    drawPlacedText(*node.character, params, view.glyphs, cache->placedText, view.target, view.rasterizer.pixelClip(),
                   view.coverage);
}

Paint* ensureMaskEdges(StageView& view, DisplayObject& node, const Matrix& matrix) {
    InstanceRenderCache* found = renderCacheOf(node);
    if (!found) return nullptr;
    InstanceRenderCache& cache = *found;
    if (cache.built && cache.glyphsCached) cache.release();
    // A built mask cache answers with its existing mask paint, which is null if that paint could
    // not be made.
    if (cache.built) return maskPaintOf(cache);
    // built is set before newPaint, so a failed allocation is not retried until the cache is
    // released.
    cache.built = true;
    cache.pools = &view.pools;
    Paint* mask = newPaint(view.pools, cache.shape);
    if (!mask) return nullptr;
    mask->kind = PaintKind::mask;
    mask->transparent = true;
    // The node's own fills go in first, then those of its visible descendants. All are built at an
    // empty color transform and share the one mask paint.
    buildOwnShape(view.pools, view.samplingFactor, node, matrix, ColorTransform{}, mask, cache);
    gatherMask(view, node, matrix, mask, cache);
    return mask;
}

bool hitTestSubtree(DisplayObject& node, const Matrix& matrix, Point point) {
    // Built around the point at a unit a twip, so that the 16-bit edges reach 1600 pixels
    // each way from it and farther edges are clipped the way the builder clips.
    Matrix around = matrix;
    // Shifting the translation by the point moves the point to the origin, so the edge test runs
    // at (0,0).
    around.tx = wrapSub(around.tx, point.x);
    around.ty = wrapSub(around.ty, point.y);
    // The cache is declared after the pools, so even its destructor's release runs while the pools
    // still exist.
    RenderPools pools;
    InstanceRenderCache cache;
    cache.pools = &pools;
    gatherShapes(pools, node, around, cache);
    const bool hit = hitTestEdges(cache.shape.edges, Point{0, 0});
    cache.release();
    return hit;
}

}  // namespace vexa::composition
