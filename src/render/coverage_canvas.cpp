#include "render/coverage_canvas.h"

#include <cstring>

#include "render/paint.h"
#include "render/pixel_format_32.h"

namespace vexa {

namespace {

uint64_t loadEight(const uint8_t* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

}  // namespace

bool beginCoverage(CoverageCanvas& canvas, const RenderTarget& target, const Rect& pixelClip, int32_t samplingFactor) {
    canvas.target = target;
    Rect clip{pixelClip.xmin > 0 ? pixelClip.xmin : 0, pixelClip.xmax < target.width ? pixelClip.xmax : target.width,
              pixelClip.ymin > 0 ? pixelClip.ymin : 0, pixelClip.ymax < target.height ? pixelClip.ymax : target.height};
    if (target.format != kPixelFormat32 || !target.bits || clip.xmin >= clip.xmax || clip.ymin >= clip.ymax) {
        canvas.clip = Rect{0, 0, 0, 0};
        return false;
    }
    canvas.clip = clip;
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
        const int32_t row = y + j - clip.ymin;
        const uint8_t* from = mask.counts.data() + static_cast<size_t>(j) * mask.width;
        // Pixel x + i of the row is entry i - i0 from here.
        const size_t start = static_cast<size_t>(row) * width + (x + i0 - clip.xmin);
        uint64_t* sums = canvas.sums.data() + start;
        uint8_t* counts = canvas.counts.data() + start;
        const uint32_t* under = transparent ? pixels32(canvas.target, y + j, x + i0) : nullptr;
        int32_t first = INT32_MAX, end = INT32_MIN;
        for (int32_t k = 0; k < i1 - i0; ++k) {
            uint8_t n = from[i0 + k];
            if (n == 0) continue;
            const uint8_t room = static_cast<uint8_t>(full - counts[k]);
            if (n > room) n = room;
            if (n == 0) continue;
            sums[k] += n * (under ? blendLanes(lanes, pixelToLanes(under[k])) : lanes);
            counts[k] = static_cast<uint8_t>(counts[k] + n);
            if (first == INT32_MAX) first = x + i0 + k;
            end = x + i0 + k + 1;
        }
        if (first < canvas.rowFirst[row]) canvas.rowFirst[row] = first;
        if (end > canvas.rowEnd[row]) canvas.rowEnd[row] = end;
    }
}

void finishCoverage(CoverageCanvas& canvas) {
    const Rect& clip = canvas.clip;
    if (clip.xmin >= clip.xmax || clip.ymin >= clip.ymax) return;
    const int32_t width = clip.xmax - clip.xmin;
    const uint64_t full = static_cast<uint64_t>(canvas.fullCount);
    for (int32_t row = 0; row < clip.ymax - clip.ymin; ++row) {
        const int32_t first = canvas.rowFirst[row], end = canvas.rowEnd[row];
        if (first >= end) continue;
        const size_t start = static_cast<size_t>(row) * width + (first - clip.xmin);
        uint64_t* sums = canvas.sums.data() + start;
        uint8_t* counts = canvas.counts.data() + start;
        uint32_t* pixels = pixels32(canvas.target, clip.ymin + row, first);
        for (int32_t k = 0; k < end - first; ++k) {
            // Eight uncovered pixels at a time.
            while (k + 8 <= end - first && loadEight(counts + k) == 0) k += 8;
            if (k >= end - first) break;
            const uint64_t covered = counts[k];
            if (covered == 0) continue;
            uint64_t sum = sums[k];
            // The uncovered sub-samples keep what lies under them.
            if (covered < full) sum += (full - covered) * pixelToLanes(pixels[k]);
            pixels[k] = lanesToPixel((sum >> canvas.shift) & kLaneLowBytes);
            sums[k] = 0;
            counts[k] = 0;
        }
        canvas.rowFirst[row] = INT32_MAX;
        canvas.rowEnd[row] = INT32_MIN;
    }
}

}  // namespace vexa
