#include "render/coverage_canvas.h"

#include <cstring>

#include "render/paint.h"
#include "render/pixel_format_32.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vexa {

namespace {

// Entries past the last pixel, so that eight-pixel steps near the end stay inside.
constexpr size_t kCanvasPadding = 8;

uint64_t loadEight(const uint8_t* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Adds n of the row's counts (clamped to the room left) times the color's lanes to the
// first n entries; what lies under is blended for transparent colors.
void addCoverageScalar(const uint8_t* from, uint64_t* sums, uint8_t* counts, const uint32_t* under, int32_t n,
                       uint64_t lanes, uint8_t full) {
    for (int32_t k = 0; k < n; ++k) {
        uint8_t c = from[k];
        if (c == 0) continue;
        const uint8_t room = static_cast<uint8_t>(full - counts[k]);
        if (c > room) c = room;
        if (c == 0) continue;
        sums[k] += c * (under ? blendLanes(lanes, pixelToLanes(under[k])) : lanes);
        counts[k] = static_cast<uint8_t>(counts[k] + c);
    }
}

// Composes entry k of a row over its pixel and empties the entry.
inline void composeOne(uint64_t* sums, uint8_t* counts, uint32_t* pixels, int32_t k, uint64_t full, int32_t shift) {
    const uint64_t covered = counts[k];
    if (covered == 0) return;
    uint64_t sum = sums[k];
    // The uncovered sub-samples keep what lies under them.
    if (covered < full) sum += (full - covered) * pixelToLanes(pixels[k]);
    pixels[k] = lanesToPixel((sum >> shift) & kLaneLowBytes);
    sums[k] = 0;
    counts[k] = 0;
}

#if defined(__SSE2__)

// A mask's rows eight entries at a time with 16-bit lanes: a sum never passes 16 * 255,
// so the lanes hold what the 64-bit words hold and the pixels come out the same. Rows
// are n entries long, rowStep apart in the mask and canvasStep apart in the canvas.
void addOpaqueCoverageVector(const uint8_t* from, size_t rowStep, uint64_t* sums, uint8_t* counts,
                             size_t canvasStep, int32_t rows, int32_t n, uint64_t lanes, uint8_t full) {
    static const uint8_t kRamp[16] = {255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0};
    const __m128i zero = _mm_setzero_si128();
    const __m128i color = _mm_set1_epi64x(static_cast<long long>(lanes));
    const __m128i fullBytes = _mm_set1_epi8(static_cast<char>(full));
    // The last step of a row keeps only the entries inside it.
    const int32_t lastStep = (n - 1) & ~7;
    const __m128i lastKept = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kRamp + 8 - (n - lastStep)));
    for (int32_t j = 0; j < rows; ++j, from += rowStep, sums += canvasStep, counts += canvasStep) {
        for (int32_t k = 0; k < n; k += 8) {
            __m128i add = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + k));
            if (k == lastStep) add = _mm_and_si128(add, lastKept);
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(add, zero)) == 0xFFFF) continue;
            const __m128i had = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(counts + k));
            add = _mm_min_epu8(add, _mm_subs_epu8(fullBytes, had));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(counts + k), _mm_add_epi8(had, add));
            const __m128i add16 = _mm_unpacklo_epi8(add, zero);
            const __m128i low = _mm_unpacklo_epi16(add16, add16);
            const __m128i high = _mm_unpackhi_epi16(add16, add16);
            // Two entries (four lanes each) per register, written out so they stay in registers.
            __m128i* at = reinterpret_cast<__m128i*>(sums + k);
            const __m128i s0 = _mm_loadu_si128(at), s1 = _mm_loadu_si128(at + 1);
            const __m128i s2 = _mm_loadu_si128(at + 2), s3 = _mm_loadu_si128(at + 3);
            _mm_storeu_si128(at, _mm_add_epi16(s0, _mm_mullo_epi16(_mm_unpacklo_epi32(low, low), color)));
            _mm_storeu_si128(at + 1, _mm_add_epi16(s1, _mm_mullo_epi16(_mm_unpackhi_epi32(low, low), color)));
            _mm_storeu_si128(at + 2, _mm_add_epi16(s2, _mm_mullo_epi16(_mm_unpacklo_epi32(high, high), color)));
            _mm_storeu_si128(at + 3, _mm_add_epi16(s3, _mm_mullo_epi16(_mm_unpackhi_epi32(high, high), color)));
        }
    }
}

// Composes eight entries over their pixels and empties them. An uncovered entry gives
// full * pixel >> shift: the pixel itself.
void composeEightVector(uint64_t* sums, uint8_t* counts, uint32_t* pixels, __m128i fullBytes, __m128i shift) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lowBytes = _mm_set1_epi16(0xFF);
    const __m128i rest = _mm_unpacklo_epi8(
        _mm_subs_epu8(fullBytes, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(counts))), zero);
    const __m128i low = _mm_unpacklo_epi16(rest, rest);
    const __m128i high = _mm_unpackhi_epi16(rest, rest);
    // Two entries (four lanes each) per register, written out so they stay in registers.
    __m128i* sum = reinterpret_cast<__m128i*>(sums);
    __m128i* at = reinterpret_cast<__m128i*>(pixels);
    const __m128i under0 = _mm_loadu_si128(at), under1 = _mm_loadu_si128(at + 1);
    const __m128i t0 = _mm_add_epi16(_mm_loadu_si128(sum),
                                     _mm_mullo_epi16(_mm_unpacklo_epi32(low, low), _mm_unpacklo_epi8(under0, zero)));
    const __m128i t1 = _mm_add_epi16(_mm_loadu_si128(sum + 1),
                                     _mm_mullo_epi16(_mm_unpackhi_epi32(low, low), _mm_unpackhi_epi8(under0, zero)));
    const __m128i t2 = _mm_add_epi16(_mm_loadu_si128(sum + 2),
                                     _mm_mullo_epi16(_mm_unpacklo_epi32(high, high), _mm_unpacklo_epi8(under1, zero)));
    const __m128i t3 = _mm_add_epi16(_mm_loadu_si128(sum + 3),
                                     _mm_mullo_epi16(_mm_unpackhi_epi32(high, high), _mm_unpackhi_epi8(under1, zero)));
    _mm_storeu_si128(at, _mm_packus_epi16(_mm_and_si128(_mm_srl_epi16(t0, shift), lowBytes),
                                          _mm_and_si128(_mm_srl_epi16(t1, shift), lowBytes)));
    _mm_storeu_si128(at + 1, _mm_packus_epi16(_mm_and_si128(_mm_srl_epi16(t2, shift), lowBytes),
                                              _mm_and_si128(_mm_srl_epi16(t3, shift), lowBytes)));
    _mm_storeu_si128(sum, zero);
    _mm_storeu_si128(sum + 1, zero);
    _mm_storeu_si128(sum + 2, zero);
    _mm_storeu_si128(sum + 3, zero);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(counts), zero);
}

#endif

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
    if (canvas.counts.size() < width * rows + kCanvasPadding) {
        canvas.sums.assign(width * rows + kCanvasPadding, 0);
        canvas.counts.assign(width * rows + kCanvasPadding, 0);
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
    // Pixel (x + i, y + j) is entry i - i0 of the canvas row y + j from here.
    const size_t first = static_cast<size_t>(y + j0 - clip.ymin) * width + (x + i0 - clip.xmin);
    const uint8_t* from = mask.counts.data() + static_cast<size_t>(j0) * mask.width + i0;
#if defined(__SSE2__)
    // Eight counts past any entry lie inside the mask's padding.
    if (!transparent && mask.counts.size() >= static_cast<size_t>(mask.width) * mask.height + kCoverageMaskPadding) {
        addOpaqueCoverageVector(from, static_cast<size_t>(mask.width), canvas.sums.data() + first,
                                canvas.counts.data() + first, static_cast<size_t>(width), j1 - j0, i1 - i0, lanes, full);
    } else
#endif
    {
        for (int32_t j = j0; j < j1; ++j) {
            const size_t start = first + static_cast<size_t>(j - j0) * width;
            const uint32_t* under = transparent ? pixels32(canvas.target, y + j, x + i0) : nullptr;
            addCoverageScalar(from + static_cast<size_t>(j - j0) * mask.width, canvas.sums.data() + start,
                              canvas.counts.data() + start, under, i1 - i0, lanes, full);
        }
    }
    // The whole span of the mask: entries left empty compose to what they hold.
    for (int32_t row = y + j0 - clip.ymin; row < y + j1 - clip.ymin; ++row) {
        if (x + i0 < canvas.rowFirst[row]) canvas.rowFirst[row] = x + i0;
        if (x + i1 > canvas.rowEnd[row]) canvas.rowEnd[row] = x + i1;
    }
}

void finishCoverage(CoverageCanvas& canvas) {
    const Rect& clip = canvas.clip;
    if (clip.xmin >= clip.xmax || clip.ymin >= clip.ymax) return;
    const int32_t width = clip.xmax - clip.xmin;
    const uint64_t full = static_cast<uint64_t>(canvas.fullCount);
#if defined(__SSE2__)
    const __m128i fullBytes = _mm_set1_epi8(static_cast<char>(canvas.fullCount));
    const __m128i shift = _mm_cvtsi32_si128(canvas.shift);
#endif
    for (int32_t row = 0; row < clip.ymax - clip.ymin; ++row) {
        const int32_t first = canvas.rowFirst[row], end = canvas.rowEnd[row];
        if (first >= end) continue;
        const size_t start = static_cast<size_t>(row) * width + (first - clip.xmin);
        uint64_t* sums = canvas.sums.data() + start;
        uint8_t* counts = canvas.counts.data() + start;
        uint32_t* pixels = pixels32(canvas.target, clip.ymin + row, first);
        const int32_t n = end - first;
        int32_t k = 0;
        for (; k + 8 <= n; k += 8) {
            // Eight uncovered pixels at a time.
            if (loadEight(counts + k) == 0) continue;
#if defined(__SSE2__)
            composeEightVector(sums + k, counts + k, pixels + k, fullBytes, shift);
#else
            for (int32_t e = k; e < k + 8; ++e) composeOne(sums, counts, pixels, e, full, canvas.shift);
#endif
        }
        for (; k < n; ++k) composeOne(sums, counts, pixels, k, full, canvas.shift);
        canvas.rowFirst[row] = INT32_MAX;
        canvas.rowEnd[row] = INT32_MIN;
    }
}

}  // namespace vexa
