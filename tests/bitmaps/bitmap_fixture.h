// Helpers for bitmap decoding tests: JPEG data made with libjpeg's encoder, zlib data,
// lossless tag bodies, and a movie buffer of bitmap tags.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "render/bitmaps/bitmap.h"

namespace vexa::test {

struct JpegPicture {
    int32_t width = 0;
    int32_t height = 0;
    int32_t components = 3;           // 1, 3 or 4
    J_COLOR_SPACE colorSpace = JCS_RGB;
    std::vector<uint8_t> samples;     // width x height x components
    int quality = 95;
    bool progressive = false;
};

// A whole JPEG stream (with its tables).
std::vector<uint8_t> encodeJpeg(const JpegPicture& picture);
// A stream of tables only, and an image stream without them.
struct SplitJpeg {
    std::vector<uint8_t> tables;
    std::vector<uint8_t> image;
};
SplitJpeg encodeSplitJpeg(const JpegPicture& picture);
// A picture of one flat color.
JpegPicture flatPicture(int32_t width, int32_t height, std::vector<uint8_t> color, J_COLOR_SPACE space = JCS_RGB);

std::vector<uint8_t> deflateBytes(const std::vector<uint8_t>& data);

// Little-endian appends.
void putU16(std::vector<uint8_t>& out, uint32_t v);
void putU32(std::vector<uint8_t>& out, uint32_t v);

// A tagBitsLossless or tagBitsLossless2 body after the character id: format, size, the
// color count for format 3, then the zlib data of palette and rows.
std::vector<uint8_t> losslessBody(int32_t format, int32_t width, int32_t height, const std::vector<uint8_t>& palette,
                                  int32_t paletteEntries, const std::vector<uint8_t>& rows);

// Bitmap tags laid out one after another as in a movie, each with a long header.
struct TagBuffer {
    std::vector<uint8_t> bytes;
    int32_t version = 8;
    // Appends tag code with id + body; returns the tag's offset.
    int32_t add(int32_t code, uint16_t id, const std::vector<uint8_t>& body);
    // Appends a tag without an id (tagJpegTables).
    int32_t addRaw(int32_t code, const std::vector<uint8_t>& body);
    BitmapTagLocation at(int32_t offset) const;
    BitmapTagLocation at(int32_t offset, int32_t available) const;
};

// A bitmap character defined from the tag at offset (through defineBitmap).
BitmapCharacter* defineAt(MovieBitmaps& movie, const TagBuffer& tags, int32_t offset);

// Texel (x, y) of a 32-bit bitmap: bytes blue, green, red, alpha as a word.
uint32_t texel(const Bitmap& bitmap, int32_t x, int32_t y);

}  // namespace vexa::test
