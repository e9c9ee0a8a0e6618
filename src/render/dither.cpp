/*
 * Keeps the two rows of carried error for error diffusion and defines the dither and noise tables.
 * reserveErrorDiffusion must succeed before errorDiffusionBeginRow is called. A row of INT32_MIN
 * means no row has begun, so the next begin clears both buffers.
 */
#include "render/dither.h"

#include <cstring>

#include "base/memory_pools.h"

namespace vexa {

const uint8_t kDither8[64] = {0,  8,  0,  8,  1, 9,  15, 7,  10, 6,  2,  14, 11, 7,  3, 13,
                              4,  14, 10, 2,  5, 15, 11, 1,  12, 4,  12, 6,  13, 3,  5, 9,
                              1,  9,  15, 7,  2, 10, 0,  6,  11, 7,  3,  13, 12, 8,  4, 12,
                              5,  15, 9,  1,  6, 14, 10, 0,  13, 3,  11, 5,  14, 2,  4, 8};

const uint8_t kDiffusionNoise8[64] = {7, 0, 0, 7, 0, 7, 7, 0, 0, 7, 0, 7, 0, 7, 0, 7, 0, 7, 7, 0, 7, 0,
                                      7, 7, 0, 7, 7, 0, 7, 0, 7, 7, 7, 0, 7, 0, 0, 7, 0, 7, 0, 7, 0, 7,
                                      7, 0, 7, 0, 7, 7, 0, 7, 0, 7, 0, 0, 0, 7, 7, 0, 7, 0, 7, 7};

const uint8_t kDither4[16] = {7, 0, 5, 1, 2, 6, 4, 3, 4, 3, 7, 2, 0, 6, 1, 5};

namespace {

// Three sums for each of width + 2 columns; width 100 gives 306 entries.
size_t rowSums(int32_t width) { return 3 * (static_cast<size_t>(width) + 2); }

}  // namespace

bool reserveErrorDiffusion(ErrorDiffusion& d, int32_t width) {
    if (width < 0) width = 0;
    // Buffers that are wide enough are reused, and the reset row makes the next begin clear them.
    if (d.current && d.width >= width) {
        d.row = INT32_MIN;
        return true;
    }
    freeErrorDiffusion(d);
    d.current = static_cast<int32_t*>(engineAlloc(rowSums(width) * sizeof(int32_t)));
    d.below = static_cast<int32_t*>(engineAlloc(rowSums(width) * sizeof(int32_t)));
    // Either allocation failing gives both back, leaving width 0.
    if (!d.current || !d.below) {
        freeErrorDiffusion(d);
        return false;
    }
    d.width = width;
    d.row = INT32_MIN;
    return true;
}

void freeErrorDiffusion(ErrorDiffusion& d) {
    engineFree(d.current);
    engineFree(d.below);
    d.current = d.below = nullptr;
    d.width = 0;
    d.row = INT32_MIN;
}

void errorDiffusionBeginRow(ErrorDiffusion& d, int32_t y) {
    if (d.row == y) return;
    size_t bytes = rowSums(d.width) * sizeof(int32_t);
    // The error carried below becomes current, and the old current buffer is reused as the cleared
    // row below. A repeated y returns early and keeps its sums.
    if (d.row != INT32_MIN && y == d.row + 1) {
        int32_t* swap = d.current;
        d.current = d.below;
        d.below = swap;
    } else {
        std::memset(d.current, 0, bytes);
    }
    std::memset(d.below, 0, bytes);
    d.row = y;
}

}  // namespace vexa
