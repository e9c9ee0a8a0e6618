// The drawing cache of one placed instance: the edges and paints built for it at the
// transform it was last drawn with, and the bitmap characters its fills hold on to. It
// is emptied whenever the instance or the stage transform changes, and freed when the
// instance goes or the stage view that made it does.
#pragma once

#include <cstdint>
#include <vector>

#include "movie/character_dictionary.h"
#include "render/edges.h"
#include "text/static_text.h"

namespace vexa {

struct DisplayObject;

struct InstanceRenderCache {
    RenderPools* pools = nullptr;  // where the edges and paints came from
    ShapeEdges shape;
    bool built = false;            // built, even when it came out empty
    // Static text drawn from the glyph cache's masks (no edges built), and where they go.
    bool glyphsCached = false;
    PlacedText placedText;
    // Masks: a digest of the subtree their edges are gathered from (kept by release).
    uint64_t subtreeKey = 0;
    // Bitmap characters the paints draw from, held until the cache goes.
    std::vector<CharacterRef> heldBitmaps;

    InstanceRenderCache() = default;
    ~InstanceRenderCache() { release(); }
    InstanceRenderCache(const InstanceRenderCache&) = delete;
    InstanceRenderCache& operator=(const InstanceRenderCache&) = delete;

    // Returns the edges and paints to their pools and lets go of the bitmaps.
    void release();
};

// The instance's cache, made on first need; null when memory runs out.
InstanceRenderCache* renderCacheOf(DisplayObject& node);
// Empties the instance's cache, if it has one (the record stays for the next build).
void emptyRenderCache(DisplayObject& node);
// Frees a cache record (the display list's release hook).
void freeRenderCache(InstanceRenderCache* cache);

}  // namespace vexa
