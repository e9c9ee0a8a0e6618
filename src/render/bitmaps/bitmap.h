// Bitmap characters: the five bitmap definition tags are recorded where they lie and
// decoded the first time a bitmap fill needs their pixels (JPEG through libjpeg, the
// lossless forms and the JPEG alpha plane through zlib). The decoded Bitmap is what the
// fill samplers read.
#pragma once

#include <cstdint>

namespace vexa {

struct TagReader;
struct JpegDecoder;

// Definition tag codes of bitmaps.
constexpr int32_t kTagBits = 6;
constexpr int32_t kTagJpegTables = 8;
constexpr int32_t kTagBitsLossless = 20;
constexpr int32_t kTagBitsJpeg2 = 21;
constexpr int32_t kTagBitsJpeg3 = 35;
constexpr int32_t kTagBitsLossless2 = 36;

constexpr bool isBitmapTag(int32_t code) {
    return code == kTagBits || code == kTagBitsLossless || code == kTagBitsJpeg2 || code == kTagBitsJpeg3 ||
           code == kTagBitsLossless2;
}

// Bitmaps larger than this many pixels are treated as an allocation failure.
constexpr int64_t kDefaultMaxBitmapPixels = int64_t(1) << 26;

// Pixel formats of a Bitmap.
constexpr int32_t kBitmap1Bit = 0;
constexpr int32_t kBitmap2Bit = 1;
constexpr int32_t kBitmap4Bit = 2;
constexpr int32_t kBitmap8Bit = 3;    // palette index
constexpr int32_t kBitmap555 = 4;     // red bits 10-14, green 5-9, blue 0-4
constexpr int32_t kBitmap32 = 5;      // word 0xAARRGGBB: bytes blue, green, red, alpha
constexpr int32_t kBitmapVideo = 6;   // a frame held by the video decoder, read one pixel at a time

// A u32 color count and 256 entries of blue, green, red, alpha (1028 bytes).
struct BitmapPalette {
    uint32_t count = 0;
    uint8_t entries[256][4] = {};
};

// The frame a video bitmap shows: one premultiplied 32-bit texel per call.
struct VideoFrameSource {
    uint32_t (*readTexel)(void* context, int32_t x, int32_t y) = nullptr;
    void* context = nullptr;
};

struct Bitmap {
    uint8_t* pixels = nullptr;         // rowBytes x height, top row first; null until decoded
    uint8_t* lockedPixels = nullptr;   // pixels while lockCount > 0
    BitmapPalette* palette = nullptr;  // formats 0..3
    int32_t format = kBitmap32;
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;
    int32_t lockCount = 0;
    bool hasAlpha = false;
    VideoFrameSource video;            // format 6
};

// Bytes per row of a format at a width (padded to 32 bits); -1 when it does not fit.
int32_t bitmapRowBytes(int32_t format, int32_t width);

// Gives the bitmap pixels of a format and size (cleared to zero), freeing what it held.
// False, with the bitmap left without pixels, for an empty or oversized bitmap or when
// memory runs out. maxPixels limits width x height.
bool allocateBitmapPixels(Bitmap& bitmap, int32_t format, int32_t width, int32_t height, int64_t maxPixels);
// Frees the pixels and palette (a video bitmap keeps its source).
void freeBitmapPixels(Bitmap& bitmap);

// Counted: the first lock publishes the pixel pointer, the last unlock withdraws it.
// Video bitmaps are not counted.
void lockPixels(Bitmap& bitmap);
void unlockPixels(Bitmap& bitmap);

struct BitmapCharacter;

// What the bitmap code keeps per movie: the shared JPEG decoder made by the first
// tagJpegTables, and the bitmap characters defined by the movie (for purging).
struct MovieBitmaps {
    JpegDecoder* sharedJpeg = nullptr;
    bool jpegTablesSeen = false;
    BitmapCharacter* first = nullptr;
    // Bitmaps larger than this many pixels are treated as an allocation failure.
    int64_t maxPixels = kDefaultMaxBitmapPixels;

    MovieBitmaps() = default;
    ~MovieBitmaps();
    MovieBitmaps(const MovieBitmaps&) = delete;
    MovieBitmaps& operator=(const MovieBitmaps&) = delete;
};

// The per-bitmap cache record of a bitmap character: its id, its defining tag code and
// the decoded Bitmap. The dictionary entry holds it; the tag stays in the movie buffer.
struct BitmapCharacter {
    uint16_t id = 0;
    uint8_t tagCode = 0;
    Bitmap bitmap;
    MovieBitmaps* movie = nullptr;
    BitmapCharacter* nextInMovie = nullptr;
    BitmapCharacter* previousInMovie = nullptr;
};

// Where a bitmap's defining tag lies in its movie's buffer.
struct BitmapTagLocation {
    const uint8_t* movieBytes = nullptr;  // the movie buffer
    int32_t available = 0;                // bytes of it present so far
    int32_t tagStart = 0;                 // offset of the tag header
    int32_t version = 0;                  // the movie's version byte
};

// tagBits, tagBitsLossless, tagBitsJpeg2, tagBitsJpeg3, tagBitsLossless2: reads the
// character id at the reader's position (the tag body) and makes the empty cache
// record, linked into the movie's list. Null when the body is too short or memory runs
// out. The dictionary decides whether the id is new; the record is freed with
// freeBitmapCharacter.
BitmapCharacter* defineBitmap(MovieBitmaps& movie, TagReader& tag);
void freeBitmapCharacter(BitmapCharacter* character);

// tagJpegTables: only the first one of a movie counts. It makes the movie's shared
// decoder and loads the tables; when that fails the decoder is discarded. True when
// the movie has a shared decoder afterwards.
bool defineJpegTables(MovieBitmaps& movie, const uint8_t* body, int32_t length);

enum class BitmapDecode {
    ready,        // the bitmap has pixels
    dataMissing,  // the tag has not fully arrived: try again later (the player's data-missing flag)
    failed,       // nothing could be decoded; the bitmap draws nothing
};

// Decodes the bitmap when it has no pixels yet; nothing when it has.
BitmapDecode ensureDecoded(BitmapCharacter& character, const BitmapTagLocation& where);

// Frees the pixels and palette of every bitmap of the movie that is not locked; they are
// decoded again on next use.
void purgeBitmaps(MovieBitmaps& movie);

}  // namespace vexa
