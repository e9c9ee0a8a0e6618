#include "player/composition/render_cache.h"

#include <new>

#include "base/memory_pools.h"
#include "movie/character_dictionary.h"
#include "movie/display_object.h"

namespace vexa {

void InstanceRenderCache::release() {
    if (pools) releaseShapeEdges(*pools, shape);
    shape = ShapeEdges{};
    pools = nullptr;
    built = false;
    for (CharacterDef* bitmap : heldBitmaps) CharacterDictionary::release(bitmap);
    heldBitmaps.clear();
}

InstanceRenderCache* renderCacheOf(DisplayObject& node) {
    if (!node.renderCache) {
        void* place = engineAlloc(sizeof(InstanceRenderCache));
        if (!place) return nullptr;
        node.renderCache = new (place) InstanceRenderCache;
    }
    return node.renderCache;
}

void emptyRenderCache(DisplayObject& node) {
    if (node.renderCache) node.renderCache->release();
}

void freeRenderCache(InstanceRenderCache* cache) {
    if (!cache) return;
    cache->~InstanceRenderCache();
    engineFree(cache);
}

}  // namespace vexa
