// ensureDecoded: the tag is read again where it lies and decoded by its code.
#include "base/tag_reader.h"
#include "render/bitmaps/bitmap.h"
#include "render/bitmaps/bitmap_decoders.h"

namespace vexa {

// Returns ready at once when pixels exist, or when a video bitmap has a texel reader. Otherwise it
// rereads the defining tag from the movie bytes and passes its body to the decoder chosen by the
// tag code.
BitmapDecode ensureDecoded(BitmapCharacter& character, const BitmapTagLocation& where) {
    Bitmap& bitmap = character.bitmap;
    if (bitmap.pixels || (bitmap.format == kBitmapVideo && bitmap.video.readTexel)) return BitmapDecode::ready;
    if (!where.movieBytes) return BitmapDecode::failed;
    TagReader reader(where.movieBytes, where.available, where.version, where.tagStart);
    int32_t code = reader.nextTagHeader(where.available);
    // kTagNotYet is reported as dataMissing, kept apart from failed, so the two outcomes can be
    // told apart.
    if (code == kTagNotYet) return BitmapDecode::dataMissing;
    // The low byte of the code must equal the byte that defineBitmap stored, so a header that no
    // longer matches this character is rejected.
    if (code < 0 || (code & 0xFF) != character.tagCode || !isBitmapTag(code)) return BitmapDecode::failed;
    if (reader.bytesLeftInTag() < 2) return BitmapDecode::failed;
    reader.skip(2);  // the character id
    const uint8_t* body = where.movieBytes + reader.pos;
    int32_t length = reader.bytesLeftInTag();
    MovieBitmaps* movie = character.movie;
    // Without a movie a default pixel cap applies.
    int64_t maxPixels = movie ? movie->maxPixels : kDefaultMaxBitmapPixels;
    bool ok = false;
    switch (code) {
    case kTagBits:
        // tagBits depends on the movie's shared tables, so it fails when there is no movie.
        ok = movie && decodeJpegWithSharedTables(*movie, bitmap, body, length);
        break;
    case kTagBitsJpeg2:
    case kTagBitsJpeg3:
        ok = decodeJpegWithOwnTables(movie, bitmap, code, body, length, maxPixels);
        break;
    default:
        ok = decodeLossless(bitmap, code, body, length, maxPixels);
        break;
    }
    return ok ? BitmapDecode::ready : BitmapDecode::failed;
}

}  // namespace vexa
