// Lossless bitmaps: a format byte, the size, for color-mapped bitmaps the color count,
// then one zlib stream with the palette (if any) and the rows padded to 32 bits.
#include <cstring>

#include "base/tag_reader.h"
#include "render/bitmaps/bitmap_decoders.h"
#include "render/bitmaps/bitmap_inflate.h"

namespace vexa {

namespace {

// Palette bytes red, green, blue (and alpha) to entries blue, green, red, alpha.
void storePalette(BitmapPalette& palette, const uint8_t* bytes, int32_t entries, bool withAlpha) {
    int32_t stride = withAlpha ? 4 : 3;
    palette.count = static_cast<uint32_t>(entries);
    for (int32_t i = 0; i < entries; ++i) {
        const uint8_t* in = bytes + i * stride;
        uint8_t* e = palette.entries[i];
        e[0] = in[2];
        e[1] = in[1];
        e[2] = in[0];
        e[3] = withAlpha ? in[3] : 255;
    }
}

// The data holds 16-bit pixels high byte first and 32-bit pixels as alpha, red, green,
// blue; in memory they are little-endian words.
void convertRows(Bitmap& bitmap) {
    size_t size = static_cast<size_t>(bitmap.rowBytes) * static_cast<size_t>(bitmap.height);
    uint8_t* p = bitmap.pixels;
    if (bitmap.format == kBitmap555) {
        for (size_t i = 0; i + 1 < size; i += 2) {
            uint8_t t = p[i];
            p[i] = p[i + 1];
            p[i + 1] = t;
        }
    } else if (bitmap.format == kBitmap32) {
        for (size_t i = 0; i + 3 < size; i += 4) {
            uint8_t a = p[i], r = p[i + 1], g = p[i + 2], b = p[i + 3];
            p[i] = b;
            p[i + 1] = g;
            p[i + 2] = r;
            p[i + 3] = a;
        }
    }
}

}  // namespace

bool decodeLossless(Bitmap& bitmap, int32_t tagCode, const uint8_t* body, int32_t length, int64_t maxPixels) {
    TagReader in(body, length);
    int32_t format = in.readU8();
    int32_t width = in.readU16();
    int32_t height = in.readU16();
    int32_t entries = format == kBitmap8Bit ? in.readU8() + 1 : 0;
    if (in.pos > length) return false;
    if (format != kBitmap8Bit && format != kBitmap555 && format != kBitmap32) return false;
    if (!allocateBitmapPixels(bitmap, format, width, height, maxPixels)) return false;

    bool withAlpha = tagCode == kTagBitsLossless2;
    InflateStream stream;
    beginInflate(stream, body + in.pos, length - in.pos);
    if (format == kBitmap8Bit) {
        uint8_t bytes[256 * 4];
        std::memset(bytes, 0, sizeof(bytes));
        inflateInto(stream, bytes, static_cast<int64_t>(entries) * (withAlpha ? 4 : 3));
        // Entries the stream does not reach stay black: opaque without alpha, else clear.
        storePalette(*bitmap.palette, bytes, entries, withAlpha);
    }
    inflateInto(stream, bitmap.pixels, static_cast<int64_t>(bitmap.rowBytes) * height);
    endInflate(stream);
    convertRows(bitmap);

    bool hasAlpha = withAlpha;
    if (bitmap.palette) {
        for (int32_t i = 0; i < entries; ++i) hasAlpha |= bitmap.palette->entries[i][3] < 255;
        // Indexes past the count read black; opaque when the bitmap is.
        if (!hasAlpha) {
            for (int32_t i = entries; i < 256; ++i) bitmap.palette->entries[i][3] = 255;
        }
    }
    bitmap.hasAlpha = hasAlpha;
    return true;
}

}  // namespace vexa
