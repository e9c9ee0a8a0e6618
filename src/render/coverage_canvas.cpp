#include "render/coverage_canvas.h"

#include "render/paint.h"

namespace vexa {

bool beginCoverage(CoverageCanvas& canvas, const RenderTarget& target, const Rect& pixelClip, int32_t samplingFactor,
                   bool vectorUnit) {
    canvas.target = target;
    canvas.format = pixelFormatProcs(target.format, vectorUnit);
    Rect clip{pixelClip.xmin > 0 ? pixelClip.xmin : 0, pixelClip.xmax < target.width ? pixelClip.xmax : target.width,
              pixelClip.ymin > 0 ? pixelClip.ymin : 0, pixelClip.ymax < target.height ? pixelClip.ymax : target.height};
    canvas.clip = clip;
    if (!canvas.format || !target.bits || clip.xmin >= clip.xmax || clip.ymin >= clip.ymax) return false;
    canvas.shift = samplingFactor == 4 ? 4 : (samplingFactor == 2 ? 2 : 0);
    canvas.fullCount = 1 << canvas.shift;
    const size_t width = static_cast<size_t>(clip.xmax - clip.xmin);
    const size_t rows = static_cast<size_t>(clip.ymax - clip.ymin);
    // Kept zero between gatherings; grown to the largest clip seen.
    if (canvas.counts.size() < width * rows) {
        canvas.sums.assign(width * rows, 0);
        canvas.counts.assign(width * rows, 0);
    }
    if (canvas.rowFirst.size() < rows) {
        canvas.rowFirst.resize(rows);
        canvas.rowEnd.resize(rows);
    }
    for (size_t r = 0; r < rows; ++r) {
        canvas.rowFirst[r] = INT32_MAX;
        canvas.rowEnd[r] = INT32_MIN;
    }
    return true;
}

void addCoverage(CoverageCanvas& canvas, const CoverageMask& mask, int32_t x, int32_t y, ChannelColor color,
                 bool transparent) {
    const Rect& clip = canvas.clip;
    const int32_t i0 = x < clip.xmin ? clip.xmin - x : 0;
    const int32_t i1 = x + mask.width > clip.xmax ? clip.xmax - x : mask.width;
    const int32_t j0 = y < clip.ymin ? clip.ymin - y : 0;
    const int32_t j1 = y + mask.height > clip.ymax ? clip.ymax - y : mask.height;
    if (i0 >= i1 || j0 >= j1) return;
    const int32_t width = clip.xmax - clip.xmin;
    const uint64_t lanes = colorToLanes(color);
    const uint8_t full = static_cast<uint8_t>(canvas.fullCount);
    for (int32_t j = j0; j < j1; ++j) {
        const int32_t py = y + j;
        const int32_t row = py - clip.ymin;
        const uint8_t* from = mask.counts.data() + static_cast<size_t>(j) * mask.width;
        const size_t base = static_cast<size_t>(row) * width - clip.xmin;
        int32_t first = INT32_MAX, end = INT32_MIN;
        for (int32_t i = i0; i < i1; ++i) {
            uint8_t n = from[i];
            if (n == 0) continue;
            const int32_t px = x + i;
            const size_t at = base + px;
            const uint8_t room = static_cast<uint8_t>(full - canvas.counts[at]);
            if (n > room) n = room;
            if (n == 0) continue;
            const uint64_t over = transparent ? blendLanes(lanes, canvas.format->readPixel(canvas.target, py, px)) : lanes;
            canvas.sums[at] += n * over;
            canvas.counts[at] = static_cast<uint8_t>(canvas.counts[at] + n);
            if (first == INT32_MAX) first = px;
            end = px + 1;
        }
        if (first < canvas.rowFirst[row]) canvas.rowFirst[row] = first;
        if (end > canvas.rowEnd[row]) canvas.rowEnd[row] = end;
    }
}

void finishCoverage(CoverageCanvas& canvas) {
    const Rect& clip = canvas.clip;
    if (!canvas.format || clip.xmin >= clip.xmax || clip.ymin >= clip.ymax) return;
    const int32_t width = clip.xmax - clip.xmin;
    const uint64_t full = static_cast<uint64_t>(canvas.fullCount);
    for (int32_t row = 0; row < clip.ymax - clip.ymin; ++row) {
        const int32_t py = clip.ymin + row;
        const size_t base = static_cast<size_t>(row) * width - clip.xmin;
        for (int32_t px = canvas.rowFirst[row]; px < canvas.rowEnd[row]; ++px) {
            const size_t at = base + px;
            const uint64_t covered = canvas.counts[at];
            if (covered == 0) continue;
            uint64_t sum = canvas.sums[at];
            // The uncovered sub-samples keep what lies under them.
            if (covered < full) sum += (full - covered) * canvas.format->readPixel(canvas.target, py, px);
            canvas.format->writePixel(canvas.target, py, px, (sum >> canvas.shift) & kLaneLowBytes);
            canvas.sums[at] = 0;
            canvas.counts[at] = 0;
        }
        canvas.rowFirst[row] = INT32_MAX;
        canvas.rowEnd[row] = INT32_MIN;
    }
}

}  // namespace vexa
