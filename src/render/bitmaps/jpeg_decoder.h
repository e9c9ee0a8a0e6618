// A libjpeg decompressor behind plain calls: its errors come back as false (libjpeg's
// error exit jumps back into the call that failed, so nothing else sees the jump), and
// its input comes from a buffer in the movie, 512 bytes at a time, with an end-of-image
// marker supplied when the data runs out so a truncated stream ends cleanly.
#pragma once

#include <cstdint>

namespace vexa {

struct JpegDecoder;

struct JpegImageInfo {
    int32_t width = 0;
    int32_t height = 0;
    int32_t components = 0;  // 1 gray, 3 red/green/blue, 4 cyan/magenta/yellow/black
};

// Null when memory runs out. memoryLimit bounds libjpeg's working memory.
JpegDecoder* createJpegDecoder(int64_t memoryLimit);
void destroyJpegDecoder(JpegDecoder* decoder);

// The bytes the next read takes its input from; they must stay until the image is done.
void jpegSetInput(JpegDecoder* decoder, const uint8_t* data, int32_t length);
// Reads a stream of tables only (or the tables in front of an image); they stay in the
// decoder for later images.
bool jpegReadTables(JpegDecoder* decoder);
// Reads an image header (the image is required); info has the image size.
bool jpegReadHeader(JpegDecoder* decoder, JpegImageInfo& info);
// Starts decompression after the header; info has the output size and components.
bool jpegStartImage(JpegDecoder* decoder, JpegImageInfo& info);
// The next output row: width x components bytes.
bool jpegReadRow(JpegDecoder* decoder, uint8_t* row);
// Ends the current image (finished or not); the decoder keeps its tables.
void jpegEndImage(JpegDecoder* decoder);

}  // namespace vexa
