// The stage view: everything that turns one display list into pixels. It owns the stage
// transform (movie twips to device sub-pixels, from the scale mode, alignment and
// quality), the rasterizer and its settings, the dirty rectangles recorded between two
// draws, the focus rectangle and the pools that instance edges and paints come from.
// The host makes the off-screen bitmap and binds it; each draw composes the dirty
// rectangles into it and reports what changed.
//
//   StageView view(player.displayList);
//   bindTarget(view, bitmap.target(), movie.frameRect);
//   ... every tick: player.frameStep(); Rect changed = drawDirty(view);
#pragma once

#include <cstdint>

#include "player/composition/dirty_region.h"
#include "player/composition/quality.h"
#include "render/edges.h"
#include "base/geometry_types.h"
#include "render/rasterizer.h"
#include "render/render_target.h"
#include "render/coverage_canvas.h"
#include "text/glyph_cache.h"

namespace vexa {
class DisplayList;
}

namespace vexa::composition {

// Scale modes (low 4 bits) and alignment bits of the layout.
constexpr int32_t kScaleShowAll = 0;
constexpr int32_t kScaleNoBorder = 1;
constexpr int32_t kScaleExactFit = 2;
constexpr int32_t kScaleNoScale = 3;
constexpr int32_t kScaleModeMask = 0xF;
constexpr int32_t kAlignLeft = 0x10;
constexpr int32_t kAlignRight = 0x20;
constexpr int32_t kAlignTop = 0x40;
constexpr int32_t kAlignBottom = 0x80;

// Without a target the screen is taken to be this many pixels each way.
constexpr int32_t kScreenWithoutTarget = 2000;

class StageView {
public:
    // Installs itself as the display list's invalidation hook.
    explicit StageView(DisplayList& list);
    // Lets go of every instance cache and of the hook.
    ~StageView();
    StageView(const StageView&) = delete;
    StageView& operator=(const StageView&) = delete;

    DisplayList* list;
    RenderPools pools;
    Rasterizer rasterizer;
    // Static text glyphs as coverage masks, and where they are gathered before composing.
    GlyphCache glyphs;
    CoverageCanvas coverage;
    bool cacheGlyphs = true;  // false: every glyph is filled from its outline
    // The background drawn alone in a rectangle is written as a plain fill; false: it
    // is always scanned by the rasterizer.
    bool fillsBackground = true;

    RenderTarget target;
    bool hasTarget = false;

    // The layout: the movie frame (twips), the part of it shown when zoomed (empty: the
    // whole frame), the client area (pixels) and the scale mode with its alignment bits.
    Rect frameRect;
    Rect zoomRect;
    Rect clientRect;
    int32_t scaleMode = kScaleShowAll;
    Quality quality;

    Matrix stageMatrix;       // movie twips to device sub-pixels
    int32_t samplingFactor = 1;
    Rect screenRect;          // sub-pixels
    DirtyRegion dirty;        // sub-pixels
    Rect drawnUnion;          // pixels drawn and not yet reported
    Rect focusRect;           // sub-pixels; empty when no focus rectangle is shown
    bool laidOut = false;
};

// Computes the stage transform for a frame (twips), a client rectangle (pixels), a
// quality level and a scale mode with alignment bits, and the rasterizer settings that
// go with the level. When any of them changed, the whole screen becomes dirty and every
// instance is rebuilt. Returns true when something changed.
bool layoutStage(StageView& view, const Rect& frameRect, const Rect& clientRect, int32_t level, int32_t scaleMode);
// The same inputs again (after the root movie's frame count or the zoom changed).
bool relayoutStage(StageView& view);
// A new quality; recomputes the stage transform.
bool setQuality(StageView& view, const Quality& quality);

// The host's off-screen bitmap (made at the client size): binds it, lays the stage out
// for its size and the frame and marks everything dirty.
void bindTarget(StageView& view, const RenderTarget& target, const Rect& frameRect);
void unbindTarget(StageView& view);

// Adds a dirty rectangle in sub-pixels.
void invalidate(StageView& view, const Rect& rect);
// The whole screen is dirty and every instance is marked dirty.
void invalidateAll(StageView& view);
// Shows (a non-empty rectangle, sub-pixels) or hides the keyboard focus rectangle.
void setFocusRect(StageView& view, const Rect& rect);

// Walks the tree after a frame's changes: changed instances drop their caches and
// invalidate their old and new bounds.
void updateBounds(StageView& view);
// Brings the bounds up to date, composes every dirty rectangle into the target and
// returns the union of what was drawn, in pixels (xmax and ymax exclusive); empty when
// nothing was drawn or there is no target.
Rect drawDirty(StageView& view);

// A sub-pixel rectangle as the pixels it touches (xmax and ymax exclusive).
Rect pixelsOf(const Rect& subPixels, int32_t samplingFactor);

}  // namespace vexa::composition
