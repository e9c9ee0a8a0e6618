/*
 * Manages each instance's render cache record. renderCacheOf makes the record on first request.
 * release and emptyRenderCache return its edges and empty it but keep the record, while
 * freeRenderCache deletes it.
 */
#include "player/composition/render_cache.h"

#include "base/pool_objects.h"
#include "movie/character_dictionary.h"
#include "movie/display_object.h"

namespace vexa {

void InstanceRenderCache::release() {
    // Edges go back only if a build set pools; subtreeKey is left as it is.
    if (pools) releaseShapeEdges(*pools, shape);
    shape = ShapeEdges{};
    pools = nullptr;
    built = false;
    glyphsCached = false;
    placedText.glyphs.clear();
    heldBitmaps.clear();
}

InstanceRenderCache* renderCacheOf(DisplayObject& node) {
    if (!node.renderCache) {
        node.renderCache = engineNew<InstanceRenderCache>();
        // On allocation failure node.renderCache stays null, so a later call tries again.
        if (!node.renderCache) return nullptr;
    }
    return node.renderCache;
}

void emptyRenderCache(DisplayObject& node) {
    if (node.renderCache) node.renderCache->release();
}

void freeRenderCache(InstanceRenderCache* cache) {
    engineDelete(cache);
}

}  // namespace vexa
