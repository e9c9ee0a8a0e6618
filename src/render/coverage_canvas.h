// Glyph coverage gathered over a clip before it is composed into a target. Each pixel
// keeps the sum of the colors of its covered sub-samples and how many there are, so
// glyphs that share a pixel without sharing sub-samples come out as the rasterizer
// composes them in one pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/geometry_types.h"
#include "render/render_target.h"

namespace vexa {

// Covered sub-samples (0 .. m * m) per pixel of a box; x and y place the box's top left
// pixel relative to the pixel that holds the glyph's origin.
struct CoverageMask {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> counts;  // row by row, then kCoverageMaskPadding zeros
};

// Zeros after a mask's counts, so that eight of them can be read from any entry.
constexpr size_t kCoverageMaskPadding = 8;

struct CoverageCanvas {
    RenderTarget target;
    Rect clip;  // pixels
    int32_t fullCount = 1;
    int32_t shift = 0;  // log2 of fullCount
    // Per pixel of the clip (all zero between gatherings) and the touched columns per row.
    std::vector<uint64_t> sums;
    std::vector<uint8_t> counts;
    std::vector<int32_t> rowFirst;
    std::vector<int32_t> rowEnd;
};

// Starts gathering over the pixel clip of a 32-bit target at sampling factor m (1, 2 or
// 4). False when nothing can be gathered (another format, an empty clip).
bool beginCoverage(CoverageCanvas& canvas, const RenderTarget& target, const Rect& pixelClip, int32_t samplingFactor);
// Adds a mask placed with its top left at pixel (x, y) in a premultiplied color;
// transparent colors compose over what the target holds. Sub-samples beyond a pixel's
// full count are taken to lie over ones already covered.
void addCoverage(CoverageCanvas& canvas, const CoverageMask& mask, int32_t x, int32_t y, ChannelColor color,
                 bool transparent);
// Composes what was gathered over the target's pixels and empties the canvas.
void finishCoverage(CoverageCanvas& canvas);

}  // namespace vexa
