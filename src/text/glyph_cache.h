// Coverage masks of glyphs, so that text drawn again composes masks instead of filling
// its outlines again. A mask is keyed by the glyph's outline (system face and character,
// or embedded outline bytes), the linear part of its matrix, the sub-pixel phase of its
// origin and the sampling factor: everything that changes its pixels. Masks are drawn
// by the rasterizer itself, so they hold exactly the coverage it gives the outline.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

#include "render/coverage_canvas.h"
#include "render/rasterizer.h"
#include "text/text_records.h"
#include "text/text_renderer.h"

namespace vexa {

// Masks are kept up to this many bytes (counts plus a fixed charge per entry); the least
// recently used go first when trimGlyphCache runs, so masks handed out stay valid until
// then.
constexpr size_t kGlyphCacheBytes = size_t{4} << 20;
// The records of static texts read once are kept up to this many bytes.
constexpr size_t kPreparedTextBytes = size_t{1} << 20;
// Glyphs whose box is wider or taller than this many pixels are not cached.
constexpr int32_t kGlyphMaskLimit = 256;

struct GlyphKey {
    const void* source = nullptr;  // the system face, or the embedded outline bytes
    uint32_t character = 0;
    int32_t size = 0;              // embedded outline bytes; -1 for system glyphs
    Fixed a = 0, b = 0, c = 0, d = 0;
    uint8_t phaseX = 0, phaseY = 0, samplingFactor = 1;
    bool operator==(const GlyphKey&) const = default;
};

struct GlyphKeyHash {
    size_t operator()(const GlyphKey& key) const;
};

struct GlyphCacheEntry {
    GlyphKey key;
    std::vector<uint8_t> outline;  // embedded glyphs: a copy of the bytes the key points at
    bool tooBig = false;
    CoverageMask mask;
    uint32_t pass = 0;  // the cache's pass it was last moved to the front in
};

// A static text's records read once, with what they were read from: the character's
// bytes are looked up by address and compared, since other bytes can come to lie there.
struct PreparedTextEntry {
    std::vector<uint8_t> bytes;
    uint8_t tagCode = 0;
    int32_t version = 0;
    bool opened = false;
    PreparedText text;
};

struct GlyphCache {
    size_t byteLimit = kGlyphCacheBytes;
    size_t bytes = 0;
    std::list<GlyphCacheEntry> entries;  // most recently used first
    std::unordered_map<GlyphKey, std::list<GlyphCacheEntry>::iterator, GlyphKeyHash> index;
    // The entry last found for each of 4096 hash slots (entries.end(): none), looked at
    // before the index; forgotten whenever an entry goes.
    std::vector<std::list<GlyphCacheEntry>::iterator> recent;
    // Counts the times entries went: masks handed out stay valid while it is unchanged.
    uint64_t generation = 0;
    // Counts the trims: an entry moves to the front on its first use between two trims,
    // so the least recently used go first at the granularity of a drawing.
    uint32_t pass = 1;
    // The records of the static texts drawn, by the address of their bytes.
    std::unordered_map<const uint8_t*, PreparedTextEntry> preparedTexts;
    size_t preparedBytes = 0;
    // What masks are drawn with.
    RenderPools pools;
    Rasterizer rasterizer;
    std::vector<uint32_t> pixels;
};

// The mask of a placed glyph at sampling factor m, drawn on first use, and in (x, y) the
// pixel its box's top left lands on. Null when the glyph is not cached: its matrix
// rotates or skews, or its box is beyond kGlyphMaskLimit.
const CoverageMask* glyphCoverage(GlyphCache& cache, TextRenderer& renderer, const PlacedGlyph& placed,
                                  int32_t samplingFactor, int32_t& x, int32_t& y);
// The records of a static text character, read on first use (all of them let go when
// they pass kPreparedTextBytes); null when it cannot be read. Valid until the next call.
const PreparedText* preparedTextOf(GlyphCache& cache, const CharacterDef& text);
// Lets go of the least recently used masks beyond the byte limit.
void trimGlyphCache(GlyphCache& cache);
// Lets go of every mask.
void clearGlyphCache(GlyphCache& cache);

}  // namespace vexa
