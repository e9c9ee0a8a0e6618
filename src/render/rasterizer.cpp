// Bucketing, the scan loop and edge stepping of the rasterizer.
#include "render/rasterizer.h"

#include "base/memory_pools.h"
#include "render/dither.h"
#include "render/fills.h"
#include "render/geometry.h"

namespace vexa {

namespace {

// Bounds whole sub-pixel x positions, so edges far off the target keep x inside int32_t and
// comparisons between edges stay ordered.
constexpr int64_t kXLimit = int64_t(1) << 30;

int32_t clampX(int64_t x) { return static_cast<int32_t>(x < -kXLimit ? -kXLimit : (x > kXLimit ? kXLimit : x)); }

// Only factors 1, 2 and 4 arrive here; any other value gives 0, the same as 1.
int32_t log2Of(int32_t m) { return m == 4 ? 2 : (m == 2 ? 1 : 0); }

// Links a into the active list right before p.
void linkBefore(ActiveEdge* a, ActiveEdge* p, ActiveEdge*& head) {
    // p must already be in the list and a must not be; when p was the head, a becomes the new
    // head.
    a->next = p;
    a->prev = p->prev;
    if (p->prev) p->prev->next = a;
    else head = a;
    p->prev = a;
}

}  // namespace

// Pooled active edges and coverage runs go back to their pools before the bucket array and the
// diffusion buffer are freed.
Rasterizer::~Rasterizer() {
    releaseActiveEdges();
    releaseRuns();
    engineFree(buckets_);
    freeErrorDiffusion(diffusion_);
}

bool Rasterizer::setTarget(const RenderTarget& target, const Rect& dirtyPixels, int32_t m) {
    // Any other factor falls back to 1, so the shift and the masks with m - 1 stay valid.
    if (m != 1 && m != 2 && m != 4) m = 1;
    samplingFactor = m;
    shift_ = log2Of(m);
    target_ = target;
    format_ = pixelFormatProcs(target.format, useVectorUnit);
    // A palette format without a palette is treated like a format with no procedures, so the call
    // returns false.
    if (isPaletteFormat(target.format) && !target.palette) format_ = nullptr;
    target_.ditherMode = ditherMode;
    target_.diffusion = nullptr;
    context_.target = &target_;
    context_.format = format_;
    blendsOverTarget = false;
    // Cleared before the checks, so a failed bind leaves rows_ at 0, and then render and fillClip
    // draw nothing.
    rows_ = 0;
    pixelClip_ = Rect{0, 0, 0, 0};
    subClip_ = Rect{0, 0, 0, 0};
    if (!format_ || !target.bits || dirtyPixels.isEmpty()) return false;
    // Clips the dirty rectangle to the target. For example, dirty x -5..120 on a 100-wide target
    // gives 0..100.
    Rect clip{dirtyPixels.xmin > 0 ? dirtyPixels.xmin : 0, dirtyPixels.xmax < target.width ? dirtyPixels.xmax : target.width,
              dirtyPixels.ymin > 0 ? dirtyPixels.ymin : 0, dirtyPixels.ymax < target.height ? dirtyPixels.ymax : target.height};
    if (clip.xmin >= clip.xmax || clip.ymin >= clip.ymax) return false;
    pixelClip_ = clip;
    // Scales each side to sub-pixels. For example, pixel rows 10..40 at m = 4 give sub-rows
    // 40..160.
    subClip_ = Rect{clip.xmin * m, clip.xmax * m, clip.ymin * m, clip.ymax * m};
    // There is one bucket more than there are sub-rows, because addInstance accepts an edge whose
    // y0 equals subClip_.ymax. In the example that gives 160 - 40 + 1 = 121 buckets.
    rows_ = subClip_.ymax - subClip_.ymin + 1;
    return true;
}

void Rasterizer::resetBuckets() {
    releaseActiveEdges();
    // minY_ greater than maxY_ means nothing is bucketed; flushIfDirty and render both test for
    // this.
    minY_ = INT32_MAX;
    maxY_ = 0;
    instanceSequence_ = 0;
    activePaints_.beginRender();
    paintsRanked_ = true;  // until an enlisting fails
    // The bucket array only grows. If the allocation fails, the capacity drops to 0, and
    // addInstance and render then do nothing.
    if (rows_ > bucketCapacity_) {
        engineFree(buckets_);
        buckets_ = static_cast<Edge**>(engineAlloc(sizeof(Edge*) * static_cast<size_t>(rows_)));
        bucketCapacity_ = buckets_ ? rows_ : 0;
    }
    if (!buckets_) return;
    for (int32_t i = 0; i < rows_ && i < bucketCapacity_; ++i) buckets_[i] = nullptr;
}

void Rasterizer::addInstance(Edge* edges, Paint* paints, Paint* clipRef) {
    for (Paint* p = paints; p; p = p->next) {
        // The high bits hold the instance number and the low 16 bits keep the paint's own order.
        // Each instance adds 0x10000, so paints of later, higher instances rank above earlier
        // ones.
        p->order = instanceSequence_ | (p->order & 0xFFFF);
        p->clipRef = clipRef;
        p->active = 0;
        // A paint is prepared again only when paintKey() has changed since its last preparation.
        if (p->preparedFormat != paintKey()) preparePaint(*p, *this);
        // One failed enlisting is remembered, so render draws nothing rather than drawing without
        // that paint.
        if (!activePaints_.enlist(p)) paintsRanked_ = false;
    }
    instanceSequence_ += 0x10000;
    if (!buckets_ || rows_ > bucketCapacity_) return;
    for (Edge* e = edges; e; e = e->next) {
        // Skips edges that start below the clip or end at or above its top row; y1 is exclusive.
        if (e->y0 > subClip_.ymax || e->y1 <= subClip_.ymin) continue;
        int32_t index = e->y0 - subClip_.ymin;
        // Edges starting above the clip go into the first bucket, and setupEdge advances them to
        // the row where scanning begins.
        if (index < 0) index = 0;
        if (index >= rows_) continue;
        // Paints that came with the edges but not in the list (a glyph's text paint).
        for (Paint* p : {e->fill0, e->fill1}) {
            if (!p) continue;
            if (p->preparedFormat != paintKey()) preparePaint(*p, *this);
            if (!activePaints_.enlist(p)) paintsRanked_ = false;
        }
        // Each edge is pushed at the head, so a bucket holds its edges in the reverse of the order
        // they were added.
        e->bucketNext = buckets_[index];
        buckets_[index] = e;
        if (e->y0 < minY_) minY_ = e->y0;
        if (e->y1 > maxY_) maxY_ = e->y1;
    }
}

void Rasterizer::render() {
    if (!buckets_ || !format_ || rows_ <= 0 || rows_ > bucketCapacity_ || minY_ > maxY_) return;
    // Without memory for the paint list nothing can be drawn.
    if (!paintsRanked_ || !activePaints_.rankPaints()) return;
    // Drawing by the platform into the same bitmap needs no flush on this host.
    readsTarget_ = blendsOverTarget;
    target_.ditherMode = ditherMode;
    target_.diffusion = nullptr;
    if (ditherMode == kDitherDiffusion && isPaletteFormat(target_.format) &&
        reserveErrorDiffusion(diffusion_, target_.width)) {
        target_.diffusion = &diffusion_;
    }
    int32_t m = samplingFactor;
    // Starts on the first sub-line of the pixel row that holds minY_, so resolveRow sees all m
    // sub-lines. At m = 4, a minY_ of 13 gives 12.
    int32_t yStart = minY_ & ~(m - 1);
    if (yStart < subClip_.ymin) yStart = subClip_.ymin;
    // Rounds maxY_ up to a multiple of m; for example, 13 at m = 4 gives 16. yEnd is exclusive.
    int32_t yEnd = static_cast<int32_t>((static_cast<int64_t>(maxY_) + m - 1) & ~static_cast<int64_t>(m - 1));
    if (yEnd > subClip_.ymax) yEnd = subClip_.ymax;
    for (int32_t y = yStart; y < yEnd; ++y) {
        scanLine(y);
        // Resolves a pixel row after its last sub-line. At m = 4, y = 15 resolves pixel row 3.
        if (m > 1 && (y & (m - 1)) == m - 1) resolveRow(y >> shift_);
        if ((y & 31) == 0 && serviceHook) serviceHook(serviceContext);
    }
    // Active edges, runs and the diffusion buffer are dropped, so the next render starts empty.
    releaseActiveEdges();
    releaseRuns();
    target_.diffusion = nullptr;
    freeErrorDiffusion(diffusion_);
}

void Rasterizer::flushIfDirty() {
    if (minY_ <= maxY_) render();
    resetBuckets();
    // Later renders blend partly covered pixels with what has already been drawn.
    blendsOverTarget = true;
}

void Rasterizer::fillClip(Paint& paint) {
    if (format_ && rows_ > 0) {
        if (paint.preparedFormat != paintKey()) preparePaint(paint, *this);
        // These are pixel rows, not sub-lines, because the direct span writes whole pixels.
        for (int32_t row = pixelClip_.ymin; row < pixelClip_.ymax; ++row) {
            context_.row = row;
            paint.directSpan(paint, context_, pixelClip_.xmin, pixelClip_.xmax);
        }
    }
    resetBuckets();
    blendsOverTarget = true;
}

// ---- Edges -------------------------------------------------------------------------

void Rasterizer::setupEdge(ActiveEdge& a, const Edge& e, int32_t y) const {
    a.yEnd = e.y1;
    a.fill0 = e.fill0;
    a.fill1 = e.fill1;
    a.direction = e.direction;
    a.rule = e.rule;
    a.isLine = e.isLine != 0;
    // height divides below, so edges are expected to have y1 greater than y0.
    int32_t height = e.y1 - e.y0;
    if (a.isLine) {
        // The slope is in 16.16 per sub-line. For example, x0 = 10, x1 = 30 and height 8 give 20 *
        // 65536 / 8 = 163840, that is 2.5 sub-pixels per line.
        a.dx = (static_cast<int64_t>(e.x1 - e.x0) * 65536) / height;
        // Positions the edge at row y rather than y0, so that edges bucketed at the clip's top
        // start where scanning begins.
        a.xFixed = static_cast<int64_t>(e.x0) * 65536 + static_cast<int64_t>(y - e.y0) * a.dx;
        a.x = clampX((a.xFixed + 0x8000) >> 16);
        return;
    }
    // Curves use forward differencing over 2 * height steps. h is the step size with 24 fractional
    // bits; for example, height 8 gives 16 steps and h = 0x1000000 / 16 = 0x100000.
    int64_t steps = 2 * static_cast<int64_t>(height);
    int64_t h = 0x1000000 / steps;
    // The first differences are 2h times the control point minus the start point, kept with 24
    // fractional bits.
    a.firstDx = h * 2 * (e.cx - e.x0);
    a.firstDy = h * 2 * (e.cy - e.y0);
    int64_t hSquared = h * h;
    // Rescales h squared to 24 fractional bits, rounding by the highest dropped bit.
    int64_t h2 = (hSquared >> 24) + ((hSquared >> 23) & 1);
    // The second differences are 2h squared times (start + end - 2 * control).
    a.secondDx = 2 * static_cast<int64_t>(e.x1 + e.x0 - 2 * e.cx) * h2;
    a.secondDy = 2 * static_cast<int64_t>(e.y1 + e.y0 - 2 * e.cy) * h2;
    a.curveX = static_cast<int64_t>(e.x0) * 65536;
    a.curveY = static_cast<int64_t>(e.y0) * 65536;
    a.stepsLeft = static_cast<int32_t>(steps);
    a.x = e.x0;
    // A curve that starts above y is advanced to it at once.
    if (y > e.y0) advanceCurve(a, y);
}

void Rasterizer::advanceCurve(ActiveEdge& a, int32_t y) const {
    int64_t target = static_cast<int64_t>(y) * 65536;
    int64_t curveX = a.curveX, curveY = a.curveY;
    // When the curve is already at or past the line, or has no steps left, only the current point
    // is rounded.
    if (curveY >= target || a.stepsLeft <= 0) {
        a.x = clampX((curveX + 0x8000) >> 16);
        return;
    }
    int64_t startX = curveX, startY = curveY;
    int64_t firstDx = a.firstDx, firstDy = a.firstDy;
    const int64_t secondDx = a.secondDx, secondDy = a.secondDy;
    int32_t steps = a.stepsLeft;
    do {
        // The shift by 8 turns the 24 fractional bits of a difference into the 16 of the position.
        // Each position is moved before its difference changes.
        curveY += firstDy >> 8;
        firstDy += secondDy;
        curveX += firstDx >> 8;
        firstDx += secondDx;
        steps--;
    } while (curveY < target && steps > 0);
    a.curveX = curveX;
    a.curveY = curveY;
    a.firstDx = firstDx;
    a.firstDy = firstDy;
    a.stepsLeft = steps;
    if (samplingFactor == 1) {
        // Interpolate back along the last advance to the scan line itself.
        int64_t product = (curveX - startX) * (target - curveY);
        int64_t back = (product >> 16) + ((product >> 15) & 1);
        // Both operands are clamped, so the narrowing to int32_t cannot wrap.
        if (back > INT32_MAX) back = INT32_MAX;
        if (back < INT32_MIN) back = INT32_MIN;
        int64_t rise = curveY - startY;
        if (rise > INT32_MAX) rise = INT32_MAX;
        if (rise < INT32_MIN) rise = INT32_MIN;
        int64_t x = curveX + fixedDiv(static_cast<int32_t>(back), static_cast<int32_t>(rise));
        a.x = clampX((x + 0x8000) >> 16);
    } else {
        a.x = clampX((curveX + 0x8000) >> 16);
    }
}

void Rasterizer::stepEdge(ActiveEdge& a, int32_t y) const {
    if (a.isLine) {
        // A line moves by dx once per sub-line; scanLine calls this once with y + 1.
        a.xFixed += a.dx;
        a.x = clampX((a.xFixed + 0x8000) >> 16);
    } else {
        advanceCurve(a, y);
    }
}

void Rasterizer::activateBucket(int32_t y) {
    int32_t index = y - subClip_.ymin;
    if (index < 0 || index >= rows_) return;
    ActiveEdge* previous = nullptr;
    for (Edge* e = buckets_[index]; e; e = e->bucketNext) {
        ActiveEdge* a = activeEdgePool_.take();
        if (!a) continue;  // no memory: this edge is not drawn
        setupEdge(*a, *e, y);
        // The search starts from the edge inserted just before this one rather than from the head,
        // then walks right or left from there.
        ActiveEdge* p = previous ? previous : activeEdges_;
        if (!p) {
            activeEdges_ = a;
        } else if (p->x <= a->x) {
            while (p->next && p->next->x < a->x) p = p->next;
            a->prev = p;
            a->next = p->next;
            if (p->next) p->next->prev = a;
            p->next = a;
        } else {
            while (p->prev && p->prev->x > a->x) p = p->prev;
            linkBefore(a, p, activeEdges_);
        }
        previous = a;
    }
}

void Rasterizer::sortActiveEdges() {
    // A stable insertion sort: the same order as repeated adjacent swaps.
    if (!activeEdges_) return;
    ActiveEdge* a = activeEdges_->next;
    while (a) {
        ActiveEdge* following = a->next;
        if (a->prev->x > a->x) {
            ActiveEdge* p = a->prev;
            p->next = following;
            if (following) following->prev = p;
            while (p->prev && p->prev->x > a->x) p = p->prev;
            linkBefore(a, p, activeEdges_);
        }
        a = following;
    }
}

void Rasterizer::scanLine(int32_t y) {
    activateBucket(y);
    // Sorted after activation because stepping from the previous line can make edges cross.
    sortActiveEdges();
    // Cleared every sub-line; the rule handlers rebuild the paints from left to right.
    activePaints_.clear();
    curY_ = y;
    // The first span begins at the clip's left side.
    lastX_ = subClip_.xmin;
    if (samplingFactor > 1) startRunRow();
    for (ActiveEdge* a = activeEdges_; a;) {
        // next is saved first because a may be unlinked below.
        ActiveEdge* next = a->next;
        handleEdge(*a);
        // An edge stays active while the next line is before yEnd; otherwise it returns to the
        // pool.
        if (y + 1 < a->yEnd) {
            stepEdge(*a, y + 1);
        } else {
            if (a->prev) a->prev->next = a->next;
            else activeEdges_ = a->next;
            if (a->next) a->next->prev = a->prev;
            activeEdgePool_.give(a);
        }
        a = next;
    }
}

void Rasterizer::releaseActiveEdges() {
    while (activeEdges_) {
        ActiveEdge* next = activeEdges_->next;
        activeEdgePool_.give(activeEdges_);
        activeEdges_ = next;
    }
    // The paints are cleared as well, since they were enlisted by these edges.
    activePaints_.clear();
}

}  // namespace vexa
