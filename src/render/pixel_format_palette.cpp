// Palette pixel formats 0..3 (1, 2, 4 and 8 bits per index, most significant bits first).
// Writing finds the index through the palette's inverse table, plain, with the ordered
// dither or with error diffusion; reading takes the entry, alpha from its spare byte.
#include "render/dither.h"
#include "render/palette.h"
#include "render/pixel_format_common.h"

namespace vexa {

namespace {

// One row of packed indices: bytes is the row start and origin is the target's xOrigin, added to
// every x.
template <int32_t kBits>
struct IndexRow {
    uint8_t* bytes;
    int32_t origin;

    uint32_t get(int32_t x) const {
        if constexpr (kBits == 8) {
            return bytes[origin + x];
        } else {
            // Indices are packed from the high bits down; with 2 bits and origin + x = 5, the
            // position is bit 10, so byte 1 and shift 8 - 2 - 2 = 4, giving bits 4-5.
            int32_t position = (origin + x) * kBits;
            int32_t shift = 8 - kBits - (position & 7);
            return (bytes[position >> 3] >> shift) & ((1u << kBits) - 1);
        }
    }
    void set(int32_t x, uint32_t index) {
        if constexpr (kBits == 8) {
            bytes[origin + x] = static_cast<uint8_t>(index);
        } else {
            int32_t position = (origin + x) * kBits;
            int32_t shift = 8 - kBits - (position & 7);
            // A read-modify-write keeps the neighboring indices in the byte, and masking stops an
            // index wider than kBits from spilling into them.
            uint32_t mask = ((1u << kBits) - 1) << shift;
            uint8_t& b = bytes[position >> 3];
            b = static_cast<uint8_t>((b & ~mask) | ((index << shift) & mask));
        }
    }
};

template <int32_t kBits>
IndexRow<kBits> indexRow(const RenderTarget& target, int32_t y) {
    return IndexRow<kBits>{targetRow(target, y), target.xOrigin};
}

int32_t clampByte(int32_t v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// Error diffusion of one pixel: the carried error and the noise pick the entry, and what
// the entry misses goes half to the next pixel and a quarter to each of the two below.
uint32_t diffuse(const RenderTarget& target, ErrorDiffusion& d, const ChannelColor& c, int32_t x, int32_t y) {
    // The current row is offset by one pixel of three ints, so carried[3 + k] is the next pixel
    // and slot 0 lies left of pixel 0.
    int32_t* carried = d.current + 3 * (x + 1);
    int32_t want[3] = {static_cast<int32_t>(channelByte(c.blue)) + carried[0],
                       static_cast<int32_t>(channelByte(c.green)) + carried[1],
                       static_cast<int32_t>(channelByte(c.red)) + carried[2]};
    // The same noise is added to all three channels, but only to pick the entry; the error is
    // measured without it.
    int32_t noise = kDiffusionNoise8[(((y + target.yPhase) & 7) << 3) | ((x + target.xOrigin) & 7)];
    uint32_t index = paletteInverseIndex(*target.palette, static_cast<uint32_t>(clampByte(want[2] + noise)),
                                         static_cast<uint32_t>(clampByte(want[1] + noise)),
                                         static_cast<uint32_t>(clampByte(want[0] + noise)));
    const uint8_t* entry = target.palette->entries[index];
    int32_t* below = d.below + 3 * x;  // the pixel below-left, then the one below
    for (int32_t k = 0; k < 3; ++k) {
        // Error is taken from the unclamped want; an error of 10 sends 5 right and 2 to each pixel
        // below.
        int32_t error = want[k] - entry[k];
        carried[3 + k] += error >> 1;
        below[k] += error >> 2;
        below[3 + k] += error >> 2;
    }
    return index;
}

uint32_t nearest(const RenderTarget& target, const ChannelColor& c) {
    // The top 4 bits of each limited channel pick the cell.
    return paletteInverseIndex(*target.palette, channelByte(c.red), channelByte(c.green), channelByte(c.blue));
}

uint32_t ordered(const RenderTarget& target, const ChannelColor& c, int32_t x, int32_t y) {
    uint32_t d = kDither8[(((y + target.yPhase) & 7) << 3) | ((x + target.xOrigin) & 7)];
    auto level = [d](uint32_t v) {
        // The ordered dither value is added before reducing to 4 bits, and the level is capped at
        // 15.
        uint32_t l = (channelByte(v) + d) >> 4;
        return l > 15 ? 15u : l;
    };
    return target.palette->inverse[(level(c.red) << 8) | (level(c.green) << 4) | level(c.blue)];
}

template <int32_t kBits>
void readSpan(const RenderTarget& target, int32_t y, int32_t x, int32_t count, ChannelColor* out) {
    // Without a palette nothing is read and out is left as it was.
    if (!target.palette) return;
    IndexRow<kBits> row = indexRow<kBits>(target, y);
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* e = target.palette->entries[row.get(x + i)];
        out[i] = ChannelColor{e[0], e[1], e[2], e[3]};
    }
}

template <int32_t kBits>
void writeSpan(const RenderTarget& target, int32_t y, int32_t x, int32_t count, const ChannelColor* in) {
    if (!target.palette) return;
    IndexRow<kBits> row = indexRow<kBits>(target, y);
    ErrorDiffusion* d = target.diffusion;
    // Diffusion runs only when the diffusion buffers exist and the span lies within their width;
    // otherwise diffusion mode falls through to the plain nearest lookup, not the ordered one.
    if (target.ditherMode == kDitherDiffusion && d && d->current && x >= 0 && x + count <= d->width) {
        // Called with y before any pixel of the span is diffused.
        errorDiffusionBeginRow(*d, y);
        for (int32_t i = 0; i < count; ++i) row.set(x + i, diffuse(target, *d, in[i], x + i, y));
    } else if (target.ditherMode == kDitherOrdered) {
        for (int32_t i = 0; i < count; ++i) row.set(x + i, ordered(target, in[i], x + i, y));
    } else {
        for (int32_t i = 0; i < count; ++i) row.set(x + i, nearest(target, in[i]));
    }
}

template <int32_t kBits>
void fillSpan(const RenderTarget& target, int32_t y, int32_t x0, int32_t x1, uint64_t lanes) {
    // Fills go through the writer, so every pixel is dithered or diffused on its own.
    fillByWriting(writeSpan<kBits>, target, y, x0, x1, lanes);
}

template <int32_t kBits>
void blendSpan(const RenderTarget& target, int32_t y, int32_t x0, int32_t x1, uint64_t lanes) {
    blendByReadingAndWriting(readSpan<kBits>, writeSpan<kBits>, target, y, x0, x1, lanes);
}

template <int32_t kBits>
uint64_t readPixel(const RenderTarget& target, int32_t y, int32_t x) {
    return readOnePixel(readSpan<kBits>, target, y, x);
}

template <int32_t kBits>
void writePixel(const RenderTarget& target, int32_t y, int32_t x, uint64_t lanes) {
    writeOnePixel(writeSpan<kBits>, target, y, x, lanes);
}

template <int32_t kBits>
void fillPattern(const RenderTarget& target, int32_t y, int32_t x0, int32_t x1, const SolidPattern& pattern) {
    // No palette check is needed here: pattern.a and pattern.b are written as indices.
    IndexRow<kBits> row = indexRow<kBits>(target, y);
    for (int32_t x = x0; x < x1; ++x) {
        row.set(x, pattern.mask == 0xFFFF || patternBit(target, pattern.mask, x, y) ? pattern.a : pattern.b);
    }
}

// Only the 8-bit format stores texels: each is read with red in bits 16-23, green in 8-15 and blue
// in 0-7, and mapped to the nearest entry without dithering.
void storeTexels8(const RenderTarget& target, int32_t y, int32_t x, int32_t count, const uint32_t* texels) {
    if (!target.palette) return;
    uint8_t* p = targetRow(target, y) + target.xOrigin + x;
    for (int32_t i = 0; i < count; ++i) {
        uint32_t t = texels[i];
        p[i] = static_cast<uint8_t>(paletteInverseIndex(*target.palette, (t >> 16) & 0xFF, (t >> 8) & 0xFF, t & 0xFF));
    }
}

template <int32_t kBits>
constexpr PixelFormatProcs paletteProcs(decltype(PixelFormatProcs::storeTexels) store) {
    return PixelFormatProcs{readSpan<kBits>,  writeSpan<kBits>,  fillSpan<kBits>,   blendSpan<kBits>,
                            readPixel<kBits>, writePixel<kBits>, fillPattern<kBits>, store};
}

// Indexed by format 0..3, that is 1, 2, 4 and 8 bits per index.
const PixelFormatProcs kPaletteProcs[4] = {paletteProcs<1>(nullptr), paletteProcs<2>(nullptr),
                                           paletteProcs<4>(nullptr), paletteProcs<8>(storeTexels8)};

}  // namespace

const PixelFormatProcs* pixelFormatPaletteProcs(int32_t format) {
    // Formats that are not palette formats get null.
    return isPaletteFormat(format) ? &kPaletteProcs[format] : nullptr;
}

}  // namespace vexa
