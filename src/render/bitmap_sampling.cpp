/*
 * Samples bitmap texels for the fill procedures. sampleSpan and sampleTexel dispatch on the bitmap
 * format to templates built on Texels, which reads one texel of that format. When clamping, a span
 * is split into clamped ends, sampled one at a time by texelAt, and a middle run known to lie
 * inside. When repeating, a span is cut into pieces that each end before a coordinate wraps.
 * Inside runs go to nearest, scalar bilinear or, for 32-bit bitmaps, vector bilinear sampling.
 */
#include "render/bitmap_sampling.h"

#include "render/bitmaps/bitmap.h"
#include "render/pixel_format_16.h"

namespace vexa {

namespace {

// Each weight is the bilinear area in 64ths rounded to eighths. Rounding can miss 8, so the first
// largest weight takes the difference: fx = fy = 2 gives 36, 12, 12, 4, which round to 5, 2, 2, 1
// (sum 10), and the first weight becomes 3.
constexpr BilinearWeights makeWeights() {
    BilinearWeights table{};
    for (int32_t fy = 0; fy < 8; ++fy) {
        for (int32_t fx = 0; fx < 8; ++fx) {
            int32_t w64[4] = {(8 - fx) * (8 - fy), fx * (8 - fy), (8 - fx) * fy, fx * fy};
            int32_t w[4] = {};
            int32_t sum = 0, largest = 0;
            for (int32_t k = 0; k < 4; ++k) {
                w[k] = (w64[k] + 4) / 8;
                sum += w[k];
                if (w[k] > w[largest]) largest = k;
            }
            w[largest] += 8 - sum;
            for (int32_t k = 0; k < 4; ++k) table.w[fy * 8 + fx][k] = static_cast<uint8_t>(w[k]);
        }
    }
    return table;
}

// Texel reads of one format. The source's fields are copied so that stores into the
// output (which may alias bytes) do not force them to be read again.
template <int32_t kFormat>
struct Texels {
    const uint8_t* pixels;
    intptr_t rowBytes;
    const uint32_t* colors;
    uint32_t opaqueAlpha;
    const Bitmap* bitmap;

    explicit Texels(const TexelSource& s)
        : pixels(s.pixels), rowBytes(s.rowBytes), colors(s.colors), opaqueAlpha(s.opaqueAlpha), bitmap(s.bitmap) {}

    uint32_t at(int32_t x, int32_t y) const {
        const uint8_t* row = pixels + static_cast<intptr_t>(y) * rowBytes;
        // Palette formats look up the color; 555 widens each 5-bit channel and sets alpha to 255;
        // 32-bit ORs in opaqueAlpha; every other format reads through the video source one texel
        // per call.
        if constexpr (kFormat == kBitmap8Bit) {
            return colors[row[x]];
        } else if constexpr (kFormat == kBitmap555) {
            uint32_t v = reinterpret_cast<const uint16_t*>(row)[x];
            return expand5(v & 31) | (expand5((v >> 5) & 31) << 8) | (expand5((v >> 10) & 31) << 16) | 0xFF000000u;
        } else if constexpr (kFormat == kBitmap32) {
            return reinterpret_cast<const uint32_t*>(row)[x] | opaqueAlpha;
        } else {
            return bitmap->video.readTexel(bitmap->video.context, x, y);
        }
    }
};

int32_t clampTo(int64_t v, int32_t top) { return static_cast<int32_t>(v < 0 ? 0 : (v > top ? top : v)); }

// Floor modulo.
int64_t wrapTo(int64_t v, int64_t size) {
    // size must be positive: -3 with size 10 gives -3 from %, then 7.
    int64_t r = v % size;
    return r < 0 ? r + size : r;
}

template <int32_t kFormat>
uint32_t texelAt(const BitmapSampling& s, int64_t u, int64_t v) {
    const TexelSource& src = *s.source;
    Texels<kFormat> texels(src);
    int64_t x = u >> 16, y = v >> 16;
    int32_t x0, x1, y0, y1;
    // Clamping bounds each coordinate separately, so at the last column x0 and x1 are both width -
    // 1 and the edge texel takes both weights.
    if (s.clamp) {
        x0 = clampTo(x, src.width - 1);
        y0 = clampTo(y, src.height - 1);
        x1 = clampTo(x + 1, src.width - 1);
        y1 = clampTo(y + 1, src.height - 1);
    } else {
        // Repeating wraps the texel itself and sends the right and lower neighbours of the last
        // column and row to 0.
        x0 = static_cast<int32_t>(wrapTo(x, src.width));
        y0 = static_cast<int32_t>(wrapTo(y, src.height));
        x1 = x0 + 1 == src.width ? 0 : x0 + 1;
        y1 = y0 + 1 == src.height ? 0 : y0 + 1;
    }
    if (!s.smooth) return texels.at(x0, y0);
    // The weights use the top three fraction bits: u = 0x2A000 gives texel 2 and (u >> 13) & 7 =
    // 5, that is 5/8 of the way toward texel 3.
    const uint8_t* w = kBilinearWeights.w[((v >> 13) & 7) * 8 + ((u >> 13) & 7)];
    return bilinearCombine(texels.at(x0, y0), texels.at(x1, y0), texels.at(x0, y1), texels.at(x1, y1), w);
}

// Runs of texels known to lie inside the bitmap.
template <int32_t kFormat>
void nearestRun(const TexelSource& src, int64_t u, int64_t v, int32_t du, int32_t dv, int32_t n, uint32_t* out) {
    Texels<kFormat> texels(src);
    if (dv == 0) {
        int32_t y = static_cast<int32_t>(v >> 16);
        for (int32_t i = 0; i < n; ++i, u += du) out[i] = texels.at(static_cast<int32_t>(u >> 16), y);
        return;
    }
    for (int32_t i = 0; i < n; ++i, u += du, v += dv) {
        out[i] = texels.at(static_cast<int32_t>(u >> 16), static_cast<int32_t>(v >> 16));
    }
}

template <int32_t kFormat, bool kWrap>
void bilinearRun(const TexelSource& src, int64_t u, int64_t v, int32_t du, int32_t dv, int32_t n, uint32_t* out) {
    Texels<kFormat> texels(src);
    const int32_t width = src.width, height = src.height;
    for (int32_t i = 0; i < n; ++i, u += du, v += dv) {
        int32_t x = static_cast<int32_t>(u >> 16), y = static_cast<int32_t>(v >> 16);
        int32_t x1 = x + 1, y1 = y + 1;
        // The run lies inside the bitmap, so only the neighbours can pass the edge, and they wrap
        // only when repeating.
        if (kWrap) {
            if (x1 == width) x1 = 0;
            if (y1 == height) y1 = 0;
        }
        const uint8_t* w = kBilinearWeights.w[((v >> 13) & 7) * 8 + ((u >> 13) & 7)];
        out[i] = bilinearCombine(texels.at(x, y), texels.at(x1, y), texels.at(x, y1), texels.at(x1, y1), w);
    }
}

template <int32_t kFormat>
void insideRun(const BitmapSampling& s, int64_t u, int64_t v, int32_t du, int32_t dv, int32_t n, uint32_t* out) {
    if (!s.smooth) {
        nearestRun<kFormat>(*s.source, u, v, du, dv, n, out);
        return;
    }
#if defined(__SSE2__)
    if constexpr (kFormat == kBitmap32) {
        if (s.vector) {
            bilinearRunVector32(*s.source, u, v, du, dv, n, out, !s.clamp);
            return;
        }
    }
#endif
    if (s.clamp) bilinearRun<kFormat, false>(*s.source, u, v, du, dv, n, out);
    else bilinearRun<kFormat, true>(*s.source, u, v, du, dv, n, out);
}

// Pixels a step moves before the coordinate leaves [0, size).
int64_t stepsInside(int64_t c, int32_t step, int64_t size) {
    // For c inside [0, size): with size 100, c = 30 and step 25, (100 - 30 + 24) / 25 = 3 pixels
    // (30, 55, 80). With step -25, 30 / 25 + 1 = 2 pixels (30, 5). A zero step never leaves.
    if (step > 0) return (size - c + step - 1) / step;
    if (step < 0) return c / -static_cast<int64_t>(step) + 1;
    return INT64_MAX;
}

template <int32_t kFormat>
void sampleSpanOf(const BitmapSampling& s, int64_t u, int64_t v, int32_t du, int32_t dv, int32_t n, uint32_t* out) {
    const TexelSource& src = *s.source;
    if (s.clamp) {
        // The pixels whose texels (and neighbours, when smoothing) lie inside form one
        // run; those before and after it are clamped one at a time.
        int64_t right = src.width - (s.smooth ? 2 : 1), bottom = src.height - (s.smooth ? 2 : 1);
        // right and bottom are the last texels whose neighbours also lie inside when smoothing.
        // Because u and v change linearly with i, the inside pixels form one interval, so scanning
        // in from both ends finds it.
        auto inside = [&](int32_t i) {
            int64_t x = (u + static_cast<int64_t>(i) * du) >> 16, y = (v + static_cast<int64_t>(i) * dv) >> 16;
            return x >= 0 && x <= right && y >= 0 && y <= bottom;
        };
        int32_t first = 0;
        while (first < n && !inside(first)) {
            out[first] = texelAt<kFormat>(s, u + static_cast<int64_t>(first) * du, v + static_cast<int64_t>(first) * dv);
            ++first;
        }
        int32_t end = n;
        // The end scan stops at first, so a span with no inside pixel is sampled only by the front
        // scan.
        while (end > first && !inside(end - 1)) {
            --end;
            out[end] = texelAt<kFormat>(s, u + static_cast<int64_t>(end) * du, v + static_cast<int64_t>(end) * dv);
        }
        if (end > first) {
            insideRun<kFormat>(s, u + static_cast<int64_t>(first) * du, v + static_cast<int64_t>(first) * dv, du, dv,
                               end - first, out + first);
        }
        return;
    }
    // Repeating: pieces that end before either coordinate wraps, each started afresh.
    int64_t width = static_cast<int64_t>(src.width) << 16, height = static_cast<int64_t>(src.height) << 16;
    // Each piece starts with u and v wrapped into the bitmap, so stepsInside returns at least 1
    // and the loop always advances. With a width of 4 texels, u at 3.0 and du of half a texel, the
    // piece is 2 pixels (3.0, 3.5).
    for (int32_t i = 0; i < n;) {
        u = wrapTo(u, width);
        v = wrapTo(v, height);
        int64_t piece = n - i;
        int64_t across = stepsInside(u, du, width), down = stepsInside(v, dv, height);
        if (across < piece) piece = across;
        if (down < piece) piece = down;
        insideRun<kFormat>(s, u, v, du, dv, static_cast<int32_t>(piece), out + i);
        u += piece * du;
        v += piece * dv;
        i += static_cast<int32_t>(piece);
    }
}

}  // namespace

const BilinearWeights kBilinearWeights = makeWeights();

bool hasSampler(const TexelSource& source) {
    // Formats 0, 1 and 2 have no sampler, and neither does an empty bitmap.
    if (source.width <= 0 || source.height <= 0) return false;
    switch (source.format) {
    case kBitmap8Bit: return source.pixels && source.colors;
    case kBitmap555:
    case kBitmap32: return source.pixels != nullptr;
    case kBitmapVideo: return source.bitmap && source.bitmap->video.readTexel;
    default: return false;
    }
}

uint32_t sampleTexel(const BitmapSampling& s, int64_t u, int64_t v) {
    // Any format other than 3, 4 and 5 is read as video, so callers check hasSampler first, as
    // prepareBitmapPaint does.
    switch (s.source->format) {
    case kBitmap8Bit: return texelAt<kBitmap8Bit>(s, u, v);
    case kBitmap555: return texelAt<kBitmap555>(s, u, v);
    case kBitmap32: return texelAt<kBitmap32>(s, u, v);
    default: return texelAt<kBitmapVideo>(s, u, v);
    }
}

void sampleSpan(const BitmapSampling& s, int64_t u, int64_t v, int32_t du, int32_t dv, int32_t n, uint32_t* out) {
    switch (s.source->format) {
    case kBitmap8Bit: sampleSpanOf<kBitmap8Bit>(s, u, v, du, dv, n, out); break;
    case kBitmap555: sampleSpanOf<kBitmap555>(s, u, v, du, dv, n, out); break;
    case kBitmap32: sampleSpanOf<kBitmap32>(s, u, v, du, dv, n, out); break;
    default: sampleSpanOf<kBitmapVideo>(s, u, v, du, dv, n, out); break;
    }
}

}  // namespace vexa
