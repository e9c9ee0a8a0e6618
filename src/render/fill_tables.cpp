/*
 * Gives each paint its gradient ramp and color lookup table on first request and keeps them until
 * releasePaint. Tables come from the paint's RenderPools when it has one, and from the engine
 * allocator otherwise. They go back the same way, and the paint's bitmap is unlocked.
 */
#include "render/fill_tables.h"

#include "base/memory_pools.h"
#include "render/bitmaps/bitmap.h"
#include "render/edges.h"
#include "render/fills.h"

namespace vexa {

namespace {

// A pool hands out its fixed element size, so size matters only to the allocator.
void* takeFrom(Pool* pool, size_t size) { return pool ? poolAlloc(*pool) : engineAlloc(size); }

void giveBack(Pool* pool, void* table) {
    if (!table) return;
    if (pool) poolFree(*pool, table);
    else engineFree(table);
}

}  // namespace

uint32_t* takeRamp(Paint& paint) {
    // A null result is not stored, so the next call tries again.
    if (!paint.ramp) {
        paint.ramp = static_cast<uint32_t*>(
            takeFrom(paint.pools ? &paint.pools->ramps : nullptr, sizeof(uint32_t) * kRampEntries));
    }
    return paint.ramp;
}

uint8_t* takeColorTable(Paint& paint) {
    if (!paint.colorTable) {
        paint.colorTable =
            static_cast<uint8_t*>(takeFrom(paint.pools ? &paint.pools->colorTables : nullptr, kColorTableBytes));
    }
    return paint.colorTable;
}

void releasePaint(Paint& paint) {
    // Tables return to the source that takeFrom picked from paint.pools, so pools must not change
    // between taking and releasing. Clearing the pointers makes a second release free nothing.
    giveBack(paint.pools ? &paint.pools->ramps : nullptr, paint.ramp);
    giveBack(paint.pools ? &paint.pools->colorTables : nullptr, paint.colorTable);
    paint.ramp = nullptr;
    paint.colorTable = nullptr;
    if (paint.bitmapLocked && paint.bitmap) unlockPixels(*paint.bitmap);
    paint.bitmapLocked = false;
    paint.preparedFormat = -1;
}

}  // namespace vexa
