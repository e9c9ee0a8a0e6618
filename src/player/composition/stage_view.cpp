/*
 * Connects one display list to a stage view and keeps that view's stage transform and dirty
 * region. The constructor points the list's invalidation hook at this view, so display-list
 * invalidations reach invalidate or invalidateAll. layoutStage, setQuality and bindTarget store
 * their inputs and then call relayoutStage, which rebuilds the matrix. On any change,
 * relayoutStage recomputes screenRect at the new sampling factor and dirties the whole screen.
 * Dirty rectangles are kept in sub-pixels, grown by two pixels and clipped to screenRect.
 */
#include "player/composition/stage_view.h"

#include <algorithm>

#include "movie/display_list.h"
#include "movie/levels.h"
#include "player/composition/render_cache.h"
#include "player/composition/stage_walk.h"
#include "render/geometry.h"

namespace vexa::composition {

namespace {

// A null rect from the list means everything changed; a null context means no view is attached any
// more, and the call is dropped.
void onInvalidate(DisplayList& list, const Rect* rect) {
    auto* view = static_cast<StageView*>(list.invalidateContext);
    if (!view) return;
    if (rect) invalidate(*view, *rect);
    else invalidateAll(*view);
}

int32_t clampToInt(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The difference is taken in 64 bits so that, for example, high = INT32_MAX and low = -1 saturates
// instead of wrapping negative.
int32_t extent(int32_t low, int32_t high) { return clampToInt(static_cast<int64_t>(high) - low); }

// Where the frame's side (or middle) lands on the client's side (or middle).
int32_t anchorOf(int32_t low, int32_t high, bool atLow, bool atHigh) {
    // When both alignment bits are set, the low side wins.
    if (atLow) return low;
    if (atHigh) return high;
    return halfSum(low, high);
}

// Zero when there is no list or no levels, which relayoutStage treats as a single-frame movie.
int32_t rootFrameCount(const StageView& view) {
    const Levels* levels = view.list ? view.list->levels : nullptr;
    return levels ? levels->rootMovie().frameCount : 0;
}

// Reads samplingFactor, so it must run after that field is updated; without a target at factor 4
// the screen is 0..8000 each way.
void computeScreenRect(StageView& view) {
    int64_t width = view.hasTarget ? view.target.width : kScreenWithoutTarget;
    int64_t height = view.hasTarget ? view.target.height : kScreenWithoutTarget;
    view.screenRect = Rect{0, clampToInt(width * view.samplingFactor), 0, clampToInt(height * view.samplingFactor)};
}

}  // namespace

StageView::StageView(DisplayList& displayList) : list(&displayList) {
    list->invalidateHook = onInvalidate;
    list->invalidateContext = this;
    list->releaseRenderCache = freeRenderCache;
    computeScreenRect(*this);
}

// The hook is cleared only while it still names this view, so a view that took over the list keeps
// its hook.
StageView::~StageView() {
    releaseTreeCaches(list->root);
    if (list->invalidateContext == this) {
        list->invalidateHook = nullptr;
        list->invalidateContext = nullptr;
        list->releaseRenderCache = nullptr;
    }
}

// Minimums round down and maximums round up, so partly covered pixels count. At m = 4, x from -5
// to 5 gives -2 to 2. The 64-bit steps keep v + m - 1 and -INT32_MIN from overflowing.
Rect pixelsOf(const Rect& r, int32_t m) {
    if (r.isEmpty() || m <= 0) return Rect{};
    auto floorDiv = [m](int32_t v) { return static_cast<int32_t>(v >= 0 ? v / m : -((-static_cast<int64_t>(v) + m - 1) / m)); };
    auto ceilDiv = [m](int32_t v) { return static_cast<int32_t>(v >= 0 ? (static_cast<int64_t>(v) + m - 1) / m : -(-static_cast<int64_t>(v) / m)); };
    return Rect{floorDiv(r.xmin), ceilDiv(r.xmax), floorDiv(r.ymin), ceilDiv(r.ymax)};
}

bool relayoutStage(StageView& view) {
    const int32_t b = samplingFactorFor(view.quality.level);
    const int32_t mode = view.scaleMode & kScaleModeMask;
    // The zoom rectangle is ignored in no-scale mode.
    Rect frame = (!view.zoomRect.isEmpty() && mode != kScaleNoScale) ? view.zoomRect : view.frameRect;
    Rect client = view.clientRect;
    // A client without width or height is taken from the frame at 20 twips per pixel; a frame of
    // 0..11000 twips becomes 0..550 pixels.
    if (client.isEmpty() || client.xmax <= client.xmin || client.ymax <= client.ymin) {
        client = frame.isEmpty() ? Rect{0, 0, 0, 0} : Rect{frame.xmin / 20, frame.xmax / 20, frame.ymin / 20, frame.ymax / 20};
    }
    // An empty frame is the client size in twips, anchored at the origin.
    if (frame.isEmpty()) {
        frame = Rect{0, clampToInt(int64_t{extent(client.xmin, client.xmax)} * 20), 0,
                     clampToInt(int64_t{extent(client.ymin, client.ymax)} * 20)};
    }
    client = Rect{clampToInt(int64_t{client.xmin} * b), clampToInt(int64_t{client.xmax} * b),
                  clampToInt(int64_t{client.ymin} * b), clampToInt(int64_t{client.ymax} * b)};

    // Extents below 16 are raised to 16, so a degenerate rectangle still yields a finite ratio. A
    // client of 2200 sub-pixels over a frame of 11000 twips gives 0.2.
    Fixed sx = fixedDiv(std::max(extent(client.xmin, client.xmax), 16), std::max(extent(frame.xmin, frame.xmax), 16));
    Fixed sy = fixedDiv(std::max(extent(client.ymin, client.ymax), 16), std::max(extent(frame.ymin, frame.ymax), 16));
    switch (mode) {
    case kScaleShowAll:
        sx = sy = std::min(sx, sy);
        break;
    case kScaleNoBorder:
        sx = sy = std::max(sx, sy);
        break;
    case kScaleNoScale:
        // One pixel for every 20 twips, scaled to sub-pixels.
        sx = sy = b * kFixedOne / 20;
        break;
    default:  // exactFit keeps both
        break;
    }
    // The alignment bits are read from the unmasked scale mode.
    const int32_t align = view.scaleMode;
    // The translation puts the frame's anchor on the client's anchor: tx = clientAnchor -
    // frameAnchor * sx.
    int32_t anchorClientX = anchorOf(client.xmin, client.xmax, align & kAlignLeft, align & kAlignRight);
    int32_t anchorFrameX = anchorOf(frame.xmin, frame.xmax, align & kAlignLeft, align & kAlignRight);
    int32_t anchorClientY = anchorOf(client.ymin, client.ymax, align & kAlignTop, align & kAlignBottom);
    int32_t anchorFrameY = anchorOf(frame.ymin, frame.ymax, align & kAlignTop, align & kAlignBottom);
    // The origin falls on a whole pixel.
    int32_t tx = wrapSub(anchorClientX, fixedMul(anchorFrameX, sx)) & -b;
    int32_t ty = wrapSub(anchorClientY, fixedMul(anchorFrameY, sy)) & -b;
    Matrix matrix{sx, 0, 0, sy, tx, ty};
    // Bitmaps are smoothed only when supersampling, and for a movie of two or more frames only at
    // best quality.
    bool smooth = b > 1 && !(rootFrameCount(view) >= 2 && !view.quality.best);

    Rasterizer& rasterizer = view.rasterizer;
    // The dither mode follows the level even when the early return below is taken.
    rasterizer.ditherMode = b == 1 ? kDitherOrdered : kDitherDiffusion;
    // laidOut starts false, so the first call always applies the layout.
    if (view.laidOut && matrix == view.stageMatrix && b == view.samplingFactor && smooth == rasterizer.smoothBitmaps)
        return false;
    view.laidOut = true;
    view.stageMatrix = matrix;
    view.samplingFactor = b;
    rasterizer.smoothBitmaps = smooth;
    // The screen rectangle follows the new sampling factor before the whole screen is dirtied.
    computeScreenRect(view);
    invalidateAll(view);
    return true;
}

bool layoutStage(StageView& view, const Rect& frameRect, const Rect& clientRect, int32_t level, int32_t scaleMode) {
    view.frameRect = frameRect;
    view.clientRect = clientRect;
    view.quality.level = std::clamp(level, kQualityLow, kQualityHigh);
    view.scaleMode = scaleMode;
    return relayoutStage(view);
}

bool setQuality(StageView& view, const Quality& quality) {
    view.quality = quality;
    view.quality.level = std::clamp(quality.level, kQualityLow, kQualityHigh);
    return relayoutStage(view);
}

// A target counts only with bits and a positive size; its size becomes the client area.
void bindTarget(StageView& view, const RenderTarget& target, const Rect& frameRect) {
    view.target = target;
    view.hasTarget = target.bits && target.width > 0 && target.height > 0;
    view.frameRect = frameRect;
    view.clientRect = view.hasTarget ? Rect{0, target.width, 0, target.height} : Rect{};
    // When the layout is unchanged, the new bitmap still needs its screen rectangle and a full
    // redraw.
    if (!relayoutStage(view)) {
        computeScreenRect(view);
        invalidateAll(view);
    }
}

// The layout is left as it was; the screen falls back to the targetless size at the current
// sampling factor.
void unbindTarget(StageView& view) {
    view.target = RenderTarget{};
    view.hasTarget = false;
    computeScreenRect(view);
}

void invalidate(StageView& view, const Rect& rect) {
    if (rect.isEmpty()) return;
    // Grown by two pixels on every side, saturating rather than wrapping.
    const int64_t grow = 2 * int64_t{view.samplingFactor};
    Rect grown{clampToInt(rect.xmin - grow), clampToInt(rect.xmax + grow), clampToInt(rect.ymin - grow),
               clampToInt(rect.ymax + grow)};
    // A rectangle entirely off screen adds nothing.
    if (grown.xmin > grown.xmax || grown.ymin > grown.ymax || !rectOverlaps(grown, view.screenRect)) return;
    addDirtyRect(view.dirty, rectIntersect(grown, view.screenRect));
}

// The screen rectangle grown and clipped again is exactly the screen.
void invalidateAll(StageView& view) {
    invalidate(view, view.screenRect);
    markTreeDirty(view.list->root);
}

// Both the old and the new rectangle are redrawn; an empty one is ignored by invalidate.
void setFocusRect(StageView& view, const Rect& rect) {
    if (rect == view.focusRect) return;
    invalidate(view, view.focusRect);
    view.focusRect = rect;
    invalidate(view, rect);
}

}  // namespace vexa::composition
