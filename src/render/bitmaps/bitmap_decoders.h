// The decoders behind ensureDecoded, each given the tag body after the character id.
#pragma once

#include <cstdint>

#include "render/bitmaps/bitmap.h"

namespace vexa {

// tagBitsLossless (20) and tagBitsLossless2 (36).
bool decodeLossless(Bitmap& bitmap, int32_t tagCode, const uint8_t* body, int32_t length, int64_t maxPixels);
// tagBits (6): the movie's shared decoder reads the image.
bool decodeJpegWithSharedTables(MovieBitmaps& movie, Bitmap& bitmap, const uint8_t* body, int32_t length);
// tagBitsJpeg2 (21) and tagBitsJpeg3 (35): a fresh decoder, one retry after purging.
bool decodeJpegWithOwnTables(MovieBitmaps* movie, Bitmap& bitmap, int32_t tagCode, const uint8_t* body,
                             int32_t length, int64_t maxPixels);

}  // namespace vexa
