// Supersampling: spans of each sub-scan-line are recorded into coverage runs at sub-pixel
// x precision, and after a row's last sub-scan-line the runs are averaged into pixels.
#include "render/rasterizer.h"

namespace vexa {

namespace {

// Gradients and bitmaps change from pixel to pixel, so one color cannot stand for a whole run of
// them.
bool isVarying(const Paint* p) { return p->kind == PaintKind::gradient || p->kind == PaintKind::bitmap; }

// Solid paints use their stored lanes; any other paint is sampled at pixel px.
uint64_t pixelLanes(Paint* p, const SpanContext& context, int32_t px, int32_t row) {
    if (p->kind == PaintKind::solid) return p->colorLanes;
    return colorToLanes(p->pixelColor(*p, context, px, row));
}

// Only the recorded state is copied; splitRun sets x0, x1 and next itself.
void copyRecorded(CoverageRun& to, const CoverageRun& from) {
    to.layerCount = from.layerCount;
    to.varying = from.varying;
    to.uniform = from.uniform;
    to.layered = from.layered;
    for (int32_t l = 0; l < from.layerCount; ++l) {
        to.counts[l] = from.counts[l];
        for (int32_t i = 0; i < from.counts[l]; ++i) to.paints[l][i] = from.paints[l][i];
    }
}

void recordLayer(CoverageRun& run, Paint* const* stack, int32_t count) {
    int32_t slot = run.layerCount;
    // At most kMaxSampling layers are kept; any further recording for this run is ignored.
    if (slot >= kMaxSampling) return;
    run.counts[slot] = static_cast<uint8_t>(count);
    for (int32_t i = 0; i < count; ++i) {
        Paint* p = stack[i];
        run.paints[slot][i] = p;
        if (isVarying(p)) run.varying = true;
        if (p->transparent) run.layered = true;
    }
    // uniform starts true and stays true only while each later stack holds layer 0's paints in the
    // same order.
    if (slot == 0) {
        run.uniform = true;
    } else if (run.uniform) {
        bool same = count == run.counts[0];
        for (int32_t i = 0; same && i < count; ++i) same = run.paints[0][i] == stack[i];
        run.uniform = same;
    }
    run.layerCount = static_cast<uint8_t>(slot + 1);
}

}  // namespace

void Rasterizer::startRunRow() {
    // Runs persist across the sub-lines of one pixel row. The first sub-line creates one run
    // covering the sub-pixel clip, and resolveRow releases the runs.
    if (!runs_) {
        runs_ = runPool_.take();
        if (runs_) {
            runs_->x0 = subClip_.xmin;
            runs_->x1 = subClip_.xmax;
        }
    }
    // The cursor only moves right within a sub-line, so spans must be recorded in increasing x.
    runCursor_ = runs_;
}

// Splits run at x; the new second part copies what was recorded. Null without memory.
CoverageRun* Rasterizer::splitRun(CoverageRun* run, int32_t x) {
    CoverageRun* tail = runPool_.take();
    if (!tail) return nullptr;
    copyRecorded(*tail, *run);
    tail->x0 = x;
    tail->x1 = run->x1;
    tail->next = run->next;
    run->x1 = x;
    run->next = tail;
    return tail;
}

void Rasterizer::recordSpan(int32_t x0, int32_t x1, Paint* const* stack, int32_t count) {
    if (count <= 0) return;
    CoverageRun* run = runCursor_;
    while (run && run->x1 <= x0) run = run->next;
    if (!run) return;
    // Splits so that recording starts exactly at x0. For example, run [0,64) with span [10,20)
    // becomes [0,10), [10,20) and [20,64).
    if (run->x0 < x0) {
        run = splitRun(run, x0);
        if (!run) return;
    }
    while (run && run->x0 < x1) {
        // Without memory to split, recording stops here.
        if (run->x1 > x1 && !splitRun(run, x1)) break;
        recordLayer(*run, stack, count);
        run = run->next;
    }
    // The cursor is left at the first run past the span, which is where the next span's search
    // starts.
    runCursor_ = run;
}

// The sum over the recorded sub-scan-lines of each one's stack composed at pixel px.
uint64_t Rasterizer::runColor(const CoverageRun& run, int32_t px, int32_t row) {
    // A uniform run composes one stack and multiplies the result by layerCount.
    int32_t layers = run.uniform ? 1 : run.layerCount;
    uint64_t sum = 0;
    context_.row = row;
    for (int32_t l = 0; l < layers; ++l) {
        int32_t bottom = run.counts[l] - 1;
        // The bottom paint composed over nothing is its own color.
        uint64_t color = pixelLanes(run.paints[l][bottom], context_, px, row);
        for (int32_t i = bottom - 1; i >= 0; --i) {
            color = blendLanes(pixelLanes(run.paints[l][i], context_, px, row), color);
        }
        sum += color;
    }
    return run.uniform ? sum * run.layerCount : sum;
}

void Rasterizer::addPending(int32_t px, uint64_t contribution, int32_t row) {
    // Contributions to one partly covered pixel can come from neighbouring runs. Moving to another
    // pixel writes the previous one first.
    if (px != pendingPixel_) {
        flushPending(row);
        pendingPixel_ = px;
        pendingSum_ = 0;
    }
    pendingSum_ += contribution;
}

void Rasterizer::flushPending(int32_t row) {
    if (pendingPixel_ < 0) return;
    int32_t px = pendingPixel_;
    pendingPixel_ = -1;
    // A zero alpha sum means nothing covered the pixel, so it is left untouched.
    if (lanesAlpha(pendingSum_) == 0) return;
    // Divides by m squared, the m sub-lines times m sub-pixels of one pixel; m = 4 divides by 16.
    // The mask keeps each lane's low byte.
    uint64_t color = (pendingSum_ >> (2 * shift_)) & kLaneLowBytes;
    // A result that is not fully opaque blends with the pixel already in the target.
    if (lanesAlpha(color) != 255) color = blendLanes(color, format_->readPixel(target_, row, px));
    format_->writePixel(target_, row, px, color);
}

void Rasterizer::writeWholePixels(const CoverageRun& run, int32_t row, int32_t f, int32_t e) {
    int32_t m = samplingFactor;
    // When every sub-line recorded the same stack, the pixels are drawn as without supersampling.
    if (run.uniform && run.layerCount == m) {
        if (!run.layered && run.counts[0] == 1) {
            Paint* p = run.paints[0][0];
            context_.row = row;
            p->directSpan(*p, context_, f, e);
        } else {
            composeSpan(row, f, e, run.paints[0], run.counts[0]);
        }
        return;
    }
    // Blending is needed when some sub-lines recorded nothing or a paint is transparent.
    bool over = run.layerCount < m || run.layered;
    if (!run.varying) {
        // Each whole pixel is fully covered across its width, so the sum over the m sub-lines is
        // divided by m only.
        uint64_t color = (runColor(run, f, row) >> shift_) & kLaneLowBytes;
        if (over) format_->blendSpan(target_, row, f, e, color);
        else format_->fillSpan(target_, row, f, e, color);
        return;
    }
    ChannelColor under[kSpanChunk];
    for (int32_t x = f; x < e; x += kSpanChunk) {
        int32_t end = e - x > kSpanChunk ? x + kSpanChunk : e;
        int32_t n = end - x;
        if (over) format_->readSpan(target_, row, x, n, under);
        for (int32_t i = 0; i < n; ++i) {
            uint64_t color = (runColor(run, x + i, row) >> shift_) & kLaneLowBytes;
            if (over) color = blendLanes(color, colorToLanes(under[i]));
            spanBuffer_[i] = lanesToColor(color);
        }
        format_->writeSpan(target_, row, x, n, spanBuffer_);
    }
}

void Rasterizer::resolveRow(int32_t row) {
    int32_t m = samplingFactor;
    int32_t s = shift_;
    pendingPixel_ = -1;
    pendingSum_ = 0;
    for (CoverageRun* run = runs_; run; run = run->next) {
        if (run->layerCount == 0) continue;
        // f and d give the pixel and sub-pixel offset of the run's start, and e and g those of its
        // end. At m = 4, run [6,19) gives f = 1, d = 2, e = 4 and g = 3.
        int32_t f = run->x0 >> s;
        int32_t d = run->x0 & (m - 1);
        int32_t e = run->x1 >> s;
        int32_t g = run->x1 & (m - 1);
        // Partly covered pixels need the run's color; whole ones may not.
        if (f == e) {
            // The run lies within one pixel, so it is weighted by its g - d sub-pixels.
            addPending(f, static_cast<uint64_t>(g - d) * runColor(*run, f, row), row);
            continue;
        }
        if (d > 0) {
            // The leading partial pixel is weighted by m - d; in the example, pixel 1 gets 2.
            addPending(f, static_cast<uint64_t>(m - d) * runColor(*run, f, row), row);
            ++f;
        }
        if (f < e) writeWholePixels(*run, row, f, e);
        // The trailing partial pixel is weighted by g; in the example, pixel 4 gets 3.
        if (g > 0) addPending(e, static_cast<uint64_t>(g) * runColor(*run, e, row), row);
    }
    // Writes the last pending pixel; the runs are then released so the next row starts with one
    // fresh run.
    flushPending(row);
    releaseRuns();
}

void Rasterizer::releaseRuns() {
    while (runs_) {
        CoverageRun* next = runs_->next;
        runPool_.give(runs_);
        runs_ = next;
    }
    runCursor_ = nullptr;
}

}  // namespace vexa
