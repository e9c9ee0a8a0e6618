/*
 * Caches glyph coverage masks and the prepared records of static texts. glyphCoverage builds a key
 * from the placed glyph, checks a 4096-slot recent array and then the hash index, and on a miss
 * adds an entry at the list front whose mask drawMask renders with the cache's own rasterizer and
 * pools. The index and the recent slots both hold list iterators, so every removal must also reset
 * the recent slots and increment generation. trimGlyphCache evicts from the list back while bytes
 * exceed byteLimit. preparedTextOf keeps a separate, address-keyed map that is cleared all at once
 * when it passes its budget.
 */
#include "text/glyph_cache.h"

#include <algorithm>
#include <cstring>

#include "movie/character_dictionary.h"
#include "movie/movie_stream.h"
#include "render/shape_parser.h"

namespace vexa {

namespace {

constexpr size_t kEntryCharge = 160;  // the entry, its list node and its index slot
constexpr size_t kRecentSlots = 4096;

// Resets every slot to entries.end(), because an erased entry would leave dangling iterators here;
// the first call also sizes the vector.
void forgetRecent(GlyphCache& cache) { cache.recent.assign(kRecentSlots, cache.entries.end()); }

// Returns log2 of the sampling factor for 1, 2 or 4; for example, m = 4 gives 2, so a coordinate
// in sampling units shifted right by 2 is a pixel.
int32_t shiftOf(int32_t m) { return m == 4 ? 2 : (m == 2 ? 1 : 0); }

// System glyphs are keyed by face and character with size -1; embedded glyphs by the address and
// size of their bytes, with the version in the character field. The phase is the low bits of the
// origin, for example tx = 13 with m = 4 gives 13 & 3 = 1; the whole pixels (13 >> 2 = 3) are
// added back by glyphCoverage. m must be a power of two.
GlyphKey keyOf(const PlacedGlyph& placed, int32_t m) {
    GlyphKey key;
    if (placed.face) {
        key.source = placed.face;
        key.character = placed.character;
        key.size = -1;
    } else {
        key.source = placed.outline.data;
        key.size = placed.outline.size;
        key.character = static_cast<uint32_t>(placed.outline.version);
    }
    key.a = placed.matrix.a;
    key.b = placed.matrix.b;
    key.c = placed.matrix.c;
    key.d = placed.matrix.d;
    key.phaseX = static_cast<uint8_t>(placed.matrix.tx & (m - 1));
    key.phaseY = static_cast<uint8_t>(placed.matrix.ty & (m - 1));
    key.samplingFactor = static_cast<uint8_t>(m);
    return key;
}

// Different bytes can come to lie at an embedded outline's address, so the copied bytes are
// compared; a system face keyed by character always matches.
bool sameOutline(const GlyphCacheEntry& entry, const PlacedGlyph& placed) {
    if (placed.face) return true;
    return entry.outline.size() == static_cast<size_t>(placed.outline.size) &&
           std::memcmp(entry.outline.data(), placed.outline.data, entry.outline.size()) == 0;
}

size_t preparedCharge(const PreparedTextEntry& entry) {
    return kEntryCharge + entry.bytes.size() + entry.text.records.size() * sizeof(PreparedRecord) +
           entry.text.glyphs.size() * sizeof(PreparedGlyph);
}

size_t chargeOf(const GlyphCacheEntry& entry) { return kEntryCharge + entry.outline.size() + entry.mask.counts.size(); }

void shiftEdges(Edge* edges, int32_t dx, int32_t dy) {
    for (Edge* e = edges; e; e = e->next) {
        e->x0 = static_cast<int16_t>(e->x0 + dx);
        e->cx = static_cast<int16_t>(e->cx + dx);
        e->x1 = static_cast<int16_t>(e->x1 + dx);
        e->y0 = static_cast<int16_t>(e->y0 + dy);
        e->cy = static_cast<int16_t>(e->cy + dy);
        e->y1 = static_cast<int16_t>(e->y1 + dy);
    }
}

// Fills the entry's mask with the glyph's outline drawn at its phase: an opaque white
// fill over transparent black, whose blue channel is 255 * covered / (m * m).
void drawMask(GlyphCache& cache, TextRenderer& renderer, const PlacedGlyph& placed, GlyphCacheEntry& entry) {
    // The glyph is drawn with tx and ty replaced by the phase alone, so the mask sits relative to
    // the origin's whole pixel.
    const int32_t m = entry.key.samplingFactor;
    const int32_t s = shiftOf(m);
    ShapeEdges shape;
    Paint* paint = newPaint(cache.pools, shape);
    if (!paint) {
        entry.tooBig = true;
        return;
    }
    setSolidColor(*paint, packRGBA(255, 255, 255), ColorTransform{});
    GlyphTarget target;
    target.pools = &cache.pools;
    target.out = &shape;
    target.params.samplingFactor = m;
    // Outlines reaching beyond 16-bit edges are clipped as the builder clips them.
    target.params.deviceBounds = Rect{-kEdgeClipLimit - 1, kEdgeClipLimit + 1, -kEdgeClipLimit - 1, kEdgeClipLimit + 1};
    PlacedGlyph atPhase = placed;
    atPhase.matrix.tx = entry.key.phaseX;
    atPhase.matrix.ty = entry.key.phaseY;
    renderer.glyphEdges(target, atPhase, paint);

    // Control points are included, so the box contains the curves as well as their endpoints.
    int32_t xmin = INT32_MAX, xmax = INT32_MIN, ymin = INT32_MAX, ymax = INT32_MIN;
    for (const Edge* e = shape.edges; e; e = e->next) {
        xmin = std::min({xmin, int32_t{e->x0}, int32_t{e->cx}, int32_t{e->x1}});
        xmax = std::max({xmax, int32_t{e->x0}, int32_t{e->cx}, int32_t{e->x1}});
        ymin = std::min({ymin, int32_t{e->y0}, int32_t{e->cy}, int32_t{e->y1}});
        ymax = std::max({ymax, int32_t{e->y0}, int32_t{e->cy}, int32_t{e->y1}});
    }
    CoverageMask& mask = entry.mask;
    // With no edges at all, xmin stays above xmax.
    if (xmin > xmax) {
        releaseShapeEdges(cache.pools, shape);
        return;  // nothing to draw: an empty mask
    }
    // Whole pixels around the edges and one more on every side.
    mask.x = (xmin >> s) - 1;
    mask.y = (ymin >> s) - 1;
    // For example, with m = 4, xmin = 0 and xmax = 7: mask.x = -1 and width = (7 >> 2) + 1 + 2 =
    // 4, covering pixels -1 to 2.
    mask.width = (xmax >> s) - mask.x + 2;
    mask.height = (ymax >> s) - mask.y + 2;
    if (mask.width > kGlyphMaskLimit || mask.height > kGlyphMaskLimit) {
        releaseShapeEdges(cache.pools, shape);
        mask = CoverageMask{};
        entry.tooBig = true;
        return;
    }
    // Moving by whole pixels moves the coverage by whole pixels.
    shiftEdges(shape.edges, -mask.x * m, -mask.y * m);
    const size_t count = static_cast<size_t>(mask.width) * mask.height;
    // The scratch pixels are shared across draws and zeroed to transparent black before each
    // render.
    cache.pixels.assign(count, 0);
    RenderTarget bitmap;
    bitmap.bits = reinterpret_cast<uint8_t*>(cache.pixels.data());
    bitmap.rowBytes = mask.width * 4;
    bitmap.width = mask.width;
    bitmap.height = mask.height;
    bitmap.format = kPixelFormat32;
    Rasterizer& rasterizer = cache.rasterizer;
    // If setTarget fails, the pixels stay zero and the scan below yields an empty mask.
    if (rasterizer.setTarget(bitmap, Rect{0, mask.width, 0, mask.height}, m)) {
        rasterizer.resetBuckets();
        rasterizer.addInstance(shape.edges, shape.paints, nullptr);
        rasterizer.render();
    }
    releaseShapeEdges(cache.pools, shape);
    uint8_t covered[256] = {};
    // Inverts the blue value back to a count of covered samples: with m = 4, n = 8 lands at (8 *
    // 255) >> 4 = 127, and n = 16 at 255.
    for (int32_t n = 0; n <= m * m; ++n) covered[(n * 255) >> (2 * s)] = static_cast<uint8_t>(n);
    // Kept: the box of the pixels with any coverage.
    int32_t left = mask.width, right = -1, top = mask.height, bottom = -1;
    for (int32_t j = 0; j < mask.height; ++j) {
        for (int32_t i = 0; i < mask.width; ++i) {
            if ((cache.pixels[static_cast<size_t>(j) * mask.width + i] & 0xFF) == 0) continue;
            left = std::min(left, i);
            right = std::max(right, i);
            top = std::min(top, j);
            bottom = std::max(bottom, j);
        }
    }
    // An empty mask has width 0, and placeGlyphs skips such masks.
    if (right < 0) {
        mask = CoverageMask{};
        return;
    }
    const int32_t width = right - left + 1;
    const int32_t height = bottom - top + 1;
    // The counts carry kCoverageMaskPadding extra zero bytes past width * height.
    mask.counts.assign(static_cast<size_t>(width) * height + kCoverageMaskPadding, 0);
    for (int32_t j = 0; j < height; ++j) {
        for (int32_t i = 0; i < width; ++i) {
            const uint32_t pixel = cache.pixels[static_cast<size_t>(j + top) * mask.width + (i + left)];
            mask.counts[static_cast<size_t>(j) * width + i] = covered[pixel & 0xFF];
        }
    }
    // Cropping moves the mask's origin by the columns and rows dropped on the top left.
    mask.x += left;
    mask.y += top;
    mask.width = width;
    mask.height = height;
}

}  // namespace

size_t GlyphKeyHash::operator()(const GlyphKey& key) const {
    // Two multiplications: the fields folded into one word, then mixed once.
    const uint64_t source = reinterpret_cast<uintptr_t>(key.source);
    uint64_t h = (source ^ (source >> 17)) + (uint64_t{key.character} << 32 | static_cast<uint32_t>(key.size));
    h ^= (uint64_t{static_cast<uint32_t>(key.a)} << 32 | static_cast<uint32_t>(key.d)) * 0xC2B2AE3D27D4EB4Full;
    h ^= uint64_t{static_cast<uint32_t>(key.b)} << 32 | static_cast<uint32_t>(key.c);
    h += static_cast<uint64_t>(key.phaseX | (key.phaseY << 8) | (key.samplingFactor << 16)) << 40;
    h *= 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h ^ (h >> 29) ^ (h >> 47));
}

const CoverageMask* glyphCoverage(GlyphCache& cache, TextRenderer& renderer, const PlacedGlyph& placed,
                                  int32_t samplingFactor, int32_t& x, int32_t& y) {
    // Only scale and translation are cached; any b or c term returns null so the caller can fall
    // back.
    if (placed.matrix.b != 0 || placed.matrix.c != 0) return nullptr;
    // Sampling factors other than 2 or 4 are treated as 1.
    const int32_t m = samplingFactor == 4 || samplingFactor == 2 ? samplingFactor : 1;
    const GlyphKey key = keyOf(placed, m);
    if (cache.recent.size() != kRecentSlots) forgetRecent(cache);
    auto& recent = cache.recent[GlyphKeyHash{}(key) % kRecentSlots];
    auto at = cache.entries.end();
    // The slot is shared by every key that hashes to it, so a hit needs full key equality.
    if (recent != cache.entries.end() && recent->key == key) {
        at = recent;
    } else if (auto found = cache.index.find(key); found != cache.index.end()) {
        at = found->second;
    }
    if (at != cache.entries.end() && !sameOutline(*at, placed)) {
        // Other bytes at the same place (a font that came and went): drawn again.
        cache.bytes -= chargeOf(*at);
        cache.index.erase(at->key);
        cache.entries.erase(at);
        forgetRecent(cache);
        ++cache.generation;
        at = cache.entries.end();
    }
    GlyphCacheEntry* entry = nullptr;
    if (at != cache.entries.end()) {
        // Each entry is spliced to the front at most once per pass, which limits list work to the
        // first use within each drawing.
        if (at->pass != cache.pass) {
            at->pass = cache.pass;
            cache.entries.splice(cache.entries.begin(), cache.entries, at);
        }
        entry = &*at;
        recent = at;
    } else {
        cache.entries.emplace_front();
        entry = &cache.entries.front();
        entry->key = key;
        entry->pass = cache.pass;
        // The bytes are copied before drawing so that sameOutline can detect later changes at the
        // same address.
        if (!placed.face) entry->outline.assign(placed.outline.data, placed.outline.data + placed.outline.size);
        drawMask(cache, renderer, placed, *entry);
        cache.index[key] = cache.entries.begin();
        cache.recent[GlyphKeyHash{}(key) % kRecentSlots] = cache.entries.begin();
        cache.bytes += chargeOf(*entry);
    }
    // Oversized entries stay cached, so later lookups return null without drawing again.
    if (entry->tooBig) return nullptr;
    const int32_t s = shiftOf(m);
    // Adds the whole pixels removed from the key, for example tx = 13 with m = 4 gives 3 plus
    // mask.x.
    x = (placed.matrix.tx >> s) + entry->mask.x;
    y = (placed.matrix.ty >> s) + entry->mask.y;
    return &entry->mask;
}

// Looks an entry up by the address of the bytes, then checks length, tag code, owner version and
// contents; a mismatch drops the old entry and its charge.
const PreparedText* preparedTextOf(GlyphCache& cache, const CharacterDef& text) {
    const uint8_t* bytes = text.bytes();
    if (!bytes) return nullptr;
    const size_t length = text.data.length > 0 ? static_cast<size_t>(text.data.length) : 0;
    const int32_t version = text.owner ? text.owner->version : 0;
    auto found = cache.preparedTexts.find(bytes);
    if (found != cache.preparedTexts.end()) {
        const PreparedTextEntry& entry = found->second;
        if (entry.bytes.size() == length && entry.tagCode == text.tagCode && entry.version == version &&
            std::memcmp(entry.bytes.data(), bytes, length) == 0) {
            // Failed reads stay cached, so they return null without being prepared again.
            return entry.opened ? &entry.text : nullptr;
        }
        cache.preparedBytes -= preparedCharge(entry);
        cache.preparedTexts.erase(found);
    }
    PreparedTextEntry entry;
    entry.bytes.assign(bytes, bytes + length);
    entry.tagCode = text.tagCode;
    entry.version = version;
    entry.opened = prepareText(text, entry.text);
    const size_t charge = preparedCharge(entry);
    // When the new entry would pass the budget, every entry is dropped first; a single entry
    // larger than the budget is still kept.
    if (cache.preparedBytes + charge > kPreparedTextBytes) {
        cache.preparedTexts.clear();
        cache.preparedBytes = 0;
    }
    cache.preparedBytes += charge;
    PreparedTextEntry& kept = cache.preparedTexts[bytes] = std::move(entry);
    return kept.opened ? &kept.text : nullptr;
}

void trimGlyphCache(GlyphCache& cache) {
    // A new pass lets the next use of each entry move it to the front again.
    ++cache.pass;
    // Recent slots may point at entries about to be erased, so they are reset before evicting.
    if (cache.bytes > cache.byteLimit) forgetRecent(cache);
    while (cache.bytes > cache.byteLimit && !cache.entries.empty()) {
        GlyphCacheEntry& last = cache.entries.back();
        cache.bytes -= chargeOf(last);
        cache.index.erase(last.key);
        cache.entries.pop_back();
        // Each eviction increments generation so placed texts holding masks know to place again.
        ++cache.generation;
    }
}

void clearGlyphCache(GlyphCache& cache) {
    cache.preparedTexts.clear();
    cache.preparedBytes = 0;
    cache.index.clear();
    cache.entries.clear();
    forgetRecent(cache);
    cache.bytes = 0;
    // Generation increments here even on an empty cache, so any placed text is placed again.
    ++cache.generation;
}

}  // namespace vexa
