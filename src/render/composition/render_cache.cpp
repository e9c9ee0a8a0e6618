/*
 * Resets an instance's render cache: its shape edges go back to their pools, and each bitmap it
 * held is released.
 */
#include "render/composition/render_cache.h"

#include "movie/character_dictionary.h"

namespace vexa {

void InstanceRenderCache::release() {
    if (pools) releaseShapeEdges(*pools, shape);
    shape = ShapeEdges{};
    pools = nullptr;
    built = false;
    for (CharacterDef* bitmap : heldBitmaps) CharacterDictionary::release(bitmap);
    heldBitmaps.clear();
}

}  // namespace vexa
