// Bitmap records: their pixel buffers, locking, the per-movie list and purging.
#include <cstring>
#include "base/memory_pools.h"
#include "base/pool_objects.h"
#include "base/tag_reader.h"
#include "render/bitmaps/bitmap.h"
#include "render/bitmaps/jpeg_decoder.h"

namespace vexa {

// Rows are padded to a multiple of four bytes. The result is -1 for a width of zero or less, an
// unknown format, or a size past INT32_MAX. For example, 8-bit width 5 gives 8, 555 width 3 gives
// 8, and 1-bit width 33 gives 8.
int32_t bitmapRowBytes(int32_t format, int32_t width) {
    if (width <= 0) return -1;
    int64_t w = width;
    int64_t bytes = -1;
    switch (format) {
    case kBitmap1Bit: bytes = ((w + 31) / 32) * 4; break;
    case kBitmap2Bit: bytes = ((w + 15) / 16) * 4; break;
    case kBitmap4Bit: bytes = ((w + 7) / 8) * 4; break;
    case kBitmap8Bit: bytes = (w + 3) & ~int64_t(3); break;
    case kBitmap555: bytes = (2 * w + 3) & ~int64_t(3); break;
    case kBitmap32:
    case kBitmapVideo: bytes = 4 * w; break;
    default: return -1;
    }
    return bytes <= INT32_MAX ? static_cast<int32_t>(bytes) : -1;
}

bool allocateBitmapPixels(Bitmap& bitmap, int32_t format, int32_t width, int32_t height, int64_t maxPixels) {
    // Old pixels are freed first, so a failed allocation leaves the bitmap with none.
    freeBitmapPixels(bitmap);
    int32_t rowBytes = bitmapRowBytes(format, width);
    // The pixel count is computed in 64 bits and checked against maxPixels.
    if (rowBytes <= 0 || height <= 0 || static_cast<int64_t>(width) * height > maxPixels) return false;
    size_t size = static_cast<size_t>(rowBytes) * static_cast<size_t>(height);
    auto* pixels = static_cast<uint8_t*>(engineAlloc(size));
    if (!pixels) return false;
    // Zeroing means any part a decoder never fills reads as zero.
    std::memset(pixels, 0, size);
    // Formats numbered at or below kBitmap8Bit also get a palette.
    if (format <= kBitmap8Bit) {
        bitmap.palette = engineNew<BitmapPalette>();
        if (!bitmap.palette) {
            engineFree(pixels);
            return false;
        }
    }
    bitmap.pixels = pixels;
    bitmap.format = format;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.rowBytes = rowBytes;
    bitmap.hasAlpha = false;
    // While the bitmap is locked, lockedPixels follows the new buffer.
    if (bitmap.lockCount > 0) bitmap.lockedPixels = pixels;
    return true;
}

void freeBitmapPixels(Bitmap& bitmap) {
    engineFree(bitmap.pixels);
    engineDelete(bitmap.palette);
    bitmap.pixels = nullptr;
    bitmap.lockedPixels = nullptr;
    bitmap.palette = nullptr;
}

void lockPixels(Bitmap& bitmap) {
    if (bitmap.format == kBitmapVideo) return;
    // Only the first lock publishes the pixels; video bitmaps are never counted.
    if (bitmap.lockCount++ == 0) bitmap.lockedPixels = bitmap.pixels;
}

void unlockPixels(Bitmap& bitmap) {
    // Unlocks without a matching lock are ignored.
    if (bitmap.format == kBitmapVideo || bitmap.lockCount <= 0) return;
    if (--bitmap.lockCount == 0) bitmap.lockedPixels = nullptr;
}

MovieBitmaps::~MovieBitmaps() {
    // The shared decoder is destroyed with the movie.
    destroyJpegDecoder(sharedJpeg);
    // The characters belong to the dictionary; they only forget this movie.
    for (BitmapCharacter* c = first; c;) {
        BitmapCharacter* next = c->nextInMovie;
        c->movie = nullptr;
        c->nextInMovie = c->previousInMovie = nullptr;
        c = next;
    }
}

BitmapCharacter* defineBitmap(MovieBitmaps& movie, TagReader& tag) {
    if (tag.bytesLeftInTag() < 2) return nullptr;
    uint16_t id = tag.readU16();
    auto* c = engineNew<BitmapCharacter>();
    if (!c) return nullptr;
    c->id = id;
    c->tagCode = static_cast<uint8_t>(tag.tagCode);
    c->movie = &movie;
    // The character is pushed at the head of the movie's doubly linked list.
    c->nextInMovie = movie.first;
    if (movie.first) movie.first->previousInMovie = c;
    movie.first = c;
    return c;
}

void freeBitmapCharacter(BitmapCharacter* c) {
    if (!c) return;
    // A character whose movie has gone has already been unlinked by the destructor.
    if (c->movie) {
        if (c->previousInMovie) c->previousInMovie->nextInMovie = c->nextInMovie;
        else c->movie->first = c->nextInMovie;
        if (c->nextInMovie) c->nextInMovie->previousInMovie = c->previousInMovie;
    }
    freeBitmapPixels(c->bitmap);
    engineDelete(c);
}

bool defineJpegTables(MovieBitmaps& movie, const uint8_t* body, int32_t length) {
    // Only the first call reads tables; later calls report whether that first read produced a
    // decoder.
    if (movie.jpegTablesSeen) return movie.sharedJpeg != nullptr;
    movie.jpegTablesSeen = true;
    JpegDecoder* decoder = createJpegDecoder(movie.maxPixels * 8);
    if (!decoder) return false;
    jpegSetInput(decoder, body, length);
    if (!jpegReadTables(decoder)) {
        destroyJpegDecoder(decoder);
        return false;
    }
    // The input is detached so the decoder keeps no pointer into this tag.
    jpegSetInput(decoder, nullptr, 0);
    movie.sharedJpeg = decoder;
    return true;
}

void purgeBitmaps(MovieBitmaps& movie) {
    for (BitmapCharacter* c = movie.first; c; c = c->nextInMovie) {
        // Locked and video bitmaps are kept. Freed pixels are decoded again on demand by
        // ensureDecoded.
        if (c->bitmap.lockCount == 0 && c->bitmap.format != kBitmapVideo) freeBitmapPixels(c->bitmap);
    }
}

}  // namespace vexa
