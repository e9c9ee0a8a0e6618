// JPEG bitmaps: images decoded into 32-bit opaque texels, and the alpha plane of
// tagBitsJpeg3.
#include "base/memory_pools.h"
#include "base/tag_reader.h"
#include "render/bitmaps/bitmap_decoders.h"
#include "render/bitmaps/bitmap_inflate.h"
#include "render/bitmaps/jpeg_decoder.h"

namespace vexa {

namespace {

// The alpha plane is inflated 2048 bytes at a time into a stack buffer, so its size never depends
// on the bitmap.
constexpr int32_t kAlphaPiece = 2048;

// One output row of components bytes per pixel to texels bytes blue, green, red, alpha.
void convertRow(const uint8_t* in, int32_t components, int32_t width, uint8_t* out) {
    for (int32_t x = 0; x < width; ++x, out += 4) {
        uint32_t r, g, b;
        if (components == 1) {
            r = g = b = in[x];
        } else if (components == 3) {
            r = in[3 * x];
            g = in[3 * x + 1];
            b = in[3 * x + 2];
        } else {
            const uint8_t* cmyk = in + 4 * x;
            // CMYK is taken as h = 255 - K/2, then each channel is (h - C) kept to a byte. For
            // example, K=100 and C=20 give h=205 and red 185.
            uint32_t h = 255 - cmyk[3] / 2;
            r = (h - cmyk[0]) & 0xFF;
            g = (h - cmyk[1]) & 0xFF;
            b = (h - cmyk[2]) & 0xFF;
        }
        out[0] = static_cast<uint8_t>(b);
        out[1] = static_cast<uint8_t>(g);
        out[2] = static_cast<uint8_t>(r);
        // Texels are opaque here; the alpha of tagBitsJpeg3 is applied afterwards.
        out[3] = 255;
    }
}

// Decodes the image whose header the decoder has just read. On failure the bitmap is
// left without pixels.
bool decodeImage(JpegDecoder* decoder, Bitmap& bitmap, const JpegImageInfo& header, int64_t maxPixels) {
    JpegImageInfo out;
    // The pixel cap is checked against the header size before decompression starts. jpegEndImage
    // runs on this path too, so the decoder can be used again.
    if (static_cast<int64_t>(header.width) * header.height > maxPixels || !jpegStartImage(decoder, out)) {
        jpegEndImage(decoder);
        return false;
    }
    bool ok = (out.components == 1 || out.components == 3 || out.components == 4) &&
              allocateBitmapPixels(bitmap, kBitmap32, out.width, out.height, maxPixels);
    // One scratch row of width * components bytes is reused for every row.
    auto* row = ok ? static_cast<uint8_t*>(engineAlloc(static_cast<size_t>(out.width) * out.components)) : nullptr;
    ok = ok && row;
    for (int32_t y = 0; ok && y < out.height; ++y) {
        ok = jpegReadRow(decoder, row);
        if (ok) convertRow(row, out.components, out.width, bitmap.pixels + static_cast<size_t>(y) * bitmap.rowBytes);
    }
    engineFree(row);
    jpegEndImage(decoder);
    // Freeing on failure leaves the bitmap without pixels, so a later ensureDecoded call does not
    // report it ready.
    if (!ok) freeBitmapPixels(bitmap);
    return ok;
}

bool readHeader(JpegDecoder* decoder, const uint8_t* data, int32_t length, JpegImageInfo& info) {
    jpegSetInput(decoder, data, length);
    return jpegReadHeader(decoder, info);
}

void purge(MovieBitmaps* movie) {
    if (movie) purgeBitmaps(*movie);
}

// Alpha bytes in texel order: alpha set, and each color lowered to it when above.
void applyAlphaPlane(Bitmap& bitmap, const uint8_t* data, int32_t length) {
    InflateStream stream;
    if (!beginInflate(stream, data, length)) return;
    // Texels are walked contiguously, which holds because 32-bit rows are exactly 4 * width bytes;
    // there is one alpha byte per pixel.
    int64_t total = static_cast<int64_t>(bitmap.width) * bitmap.height;
    uint8_t piece[kAlphaPiece];
    uint8_t* texel = bitmap.pixels;
    // The loop stops at the pixel count or when the stream ends or fails. Pixels it does not reach
    // keep the opaque alpha that convertRow wrote.
    for (int64_t done = 0; done < total && !stream.done;) {
        int64_t want = total - done < kAlphaPiece ? total - done : kAlphaPiece;
        int64_t got = inflateInto(stream, piece, want);
        for (int64_t i = 0; i < got; ++i, texel += 4) {
            uint8_t a = piece[i];
            for (int32_t k = 0; k < 3; ++k) {
                // Each color byte is lowered to the alpha. For example, a texel with bytes 200,
                // 50, 90 and a=100 becomes 100, 50, 90, 100.
                if (texel[k] > a) texel[k] = a;
            }
            texel[3] = a;
        }
        done += got;
    }
    endInflate(stream);
}

}  // namespace

bool decodeJpegWithSharedTables(MovieBitmaps& movie, Bitmap& bitmap, const uint8_t* body, int32_t length) {
    JpegDecoder* decoder = movie.sharedJpeg;
    if (!decoder) return false;
    JpegImageInfo info;
    // The shared decoder already holds the tables read by defineJpegTables, so only the header and
    // the image are read here.
    bool ok = readHeader(decoder, body, length, info) && decodeImage(decoder, bitmap, info, movie.maxPixels);
    // The input is detached afterwards so the shared decoder keeps no pointer into this tag's
    // bytes.
    jpegSetInput(decoder, nullptr, 0);
    return ok;
}

bool decodeJpegWithOwnTables(MovieBitmaps* movie, Bitmap& bitmap, int32_t tagCode, const uint8_t* body,
                             int32_t length, int64_t maxPixels) {
    const uint8_t* jpeg = body;
    int32_t jpegLength = length;
    const uint8_t* alpha = nullptr;
    int32_t alphaLength = 0;
    if (tagCode == kTagBitsJpeg3) {
        TagReader in(body, length);
        // A 32-bit offset gives the JPEG length, and the rest of the body is the zlib alpha plane;
        // the offset is clamped to what remains. For example, a 1000-byte body with offset 800
        // gives 800 JPEG bytes and 196 alpha bytes; offset 5000 gives 996 and 0.
        uint32_t offset = in.readU32();
        // Rejects a body too short to hold the offset field.
        if (in.pos > length) return false;
        int32_t rest = length - in.pos;
        jpeg = body + in.pos;
        jpegLength = offset < static_cast<uint32_t>(rest) ? static_cast<int32_t>(offset) : rest;
        alpha = jpeg + jpegLength;
        alphaLength = rest - jpegLength;
    }
    // libjpeg's working memory is bounded at eight bytes per allowed pixel.
    JpegDecoder* decoder = createJpegDecoder(maxPixels * 8);
    if (!decoder) return false;
    JpegImageInfo info;
    bool ok = readHeader(decoder, jpeg, jpegLength, info);
    // On failure, unlocked pixels of the movie's other bitmaps are purged and the step is tried
    // once more. The header is read again because a failed decodeImage has already ended the
    // image.
    if (!ok) {
        purge(movie);
        ok = readHeader(decoder, jpeg, jpegLength, info);
    }
    if (ok && !decodeImage(decoder, bitmap, info, maxPixels)) {
        purge(movie);
        ok = readHeader(decoder, jpeg, jpegLength, info) && decodeImage(decoder, bitmap, info, maxPixels);
    }
    // The decoder is destroyed on every path once the JPEG part is done.
    destroyJpegDecoder(decoder);
    if (!ok) return false;
    // The alpha plane is applied only after a successful decode. hasAlpha is set even when the
    // alpha data is empty.
    if (tagCode == kTagBitsJpeg3) {
        bitmap.hasAlpha = true;
        applyAlphaPlane(bitmap, alpha, alphaLength);
    }
    return true;
}

}  // namespace vexa
