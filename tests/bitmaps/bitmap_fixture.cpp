/*
 * These helpers build the inputs for the bitmap tests. Encoder wraps the libjpeg compressor
 * writing to a memory buffer: encodeJpeg uses it for a whole stream, and encodeSplitJpeg for a
 * tables-only stream plus an image stream without tables. losslessBody packs a lossless bitmap
 * body with zlib, and TagBuffer appends long-header tags that at() exposes as locations. defineAt
 * reads a tag header and hands the reader to defineBitmap, and texel reads one 32-bit pixel.
 */
#include "bitmaps/bitmap_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <zlib.h>

#include "base/tag_reader.h"
#include "support/movie_builder.h"

namespace vexa::test {

namespace {

// Owns the compressor and the malloc'd buffer that jpeg_mem_dest fills; the destructor frees
// whatever take has not already handed over.
struct Encoder {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;

    explicit Encoder(const JpegPicture& p) {
        info.err = jpeg_std_error(&error);
        jpeg_create_compress(&info);
        jpeg_mem_dest(&info, &buffer, &size);
        // Size, components and color space must be set before jpeg_set_defaults, which reads
        // in_color_space. Quality and progression come afterwards, because the defaults would
        // otherwise overwrite them.
        info.image_width = static_cast<JDIMENSION>(p.width);
        info.image_height = static_cast<JDIMENSION>(p.height);
        info.input_components = p.components;
        info.in_color_space = p.colorSpace;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, p.quality, TRUE);
        if (p.progressive) jpeg_simple_progression(&info);
    }
    ~Encoder() {
        jpeg_destroy_compress(&info);
        std::free(buffer);
    }
    void image(const JpegPicture& p, bool withTables) {
        // withTables is passed as write_all_tables: TRUE for a standalone stream, FALSE when
        // tables were written separately.
        jpeg_start_compress(&info, withTables ? TRUE : FALSE);
        for (int32_t y = 0; y < p.height; ++y) {
            // Rows are packed with no padding: row y begins y*width*components bytes in. libjpeg
            // takes a non-const row pointer, hence the cast.
            JSAMPROW row = const_cast<JSAMPROW>(p.samples.data() + static_cast<size_t>(y) * p.width * p.components);
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
    }
    std::vector<uint8_t> take() {
        // Copies the output, then frees and clears the buffer, so a later jpeg_mem_dest starts a
        // new buffer and the destructor does not free this one again.
        std::vector<uint8_t> out(buffer, buffer + size);
        std::free(buffer);
        buffer = nullptr;
        size = 0;
        return out;
    }
};

}  // namespace

std::vector<uint8_t> encodeJpeg(const JpegPicture& picture) {
    Encoder encoder(picture);
    encoder.image(picture, true);
    return encoder.take();
}

SplitJpeg encodeSplitJpeg(const JpegPicture& picture) {
    Encoder encoder(picture);
    SplitJpeg out;
    // Writes a stream holding only the tables. take then clears the buffer, so a new memory
    // destination has to be attached before the image is compressed.
    jpeg_write_tables(&encoder.info);
    out.tables = encoder.take();
    jpeg_mem_dest(&encoder.info, &encoder.buffer, &encoder.size);
    // Marks the tables as already written, so the image stream that follows leaves them out.
    jpeg_suppress_tables(&encoder.info, TRUE);
    encoder.image(picture, false);
    out.image = encoder.take();
    return out;
}

JpegPicture flatPicture(int32_t width, int32_t height, std::vector<uint8_t> color, J_COLOR_SPACE space) {
    JpegPicture p;
    p.width = width;
    p.height = height;
    // The component count comes from the color's length, so a three-byte color makes a
    // three-component picture.
    p.components = static_cast<int32_t>(color.size());
    p.colorSpace = space;
    for (int32_t i = 0; i < width * height; ++i) p.samples.insert(p.samples.end(), color.begin(), color.end());
    return p;
}

std::vector<uint8_t> deflateBytes(const std::vector<uint8_t>& data) {
    // Sizes the output for the worst case, then shrinks it to the length compress reports.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<uint8_t> out(size);
    compress(out.data(), &size, data.data(), static_cast<uLong>(data.size()));
    out.resize(size);
    return out;
}

void putU16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void putU32(std::vector<uint8_t>& out, uint32_t v) {
    putU16(out, v & 0xFFFF);
    putU16(out, v >> 16);
}

std::vector<uint8_t> losslessBody(int32_t format, int32_t width, int32_t height, const std::vector<uint8_t>& palette,
                                  int32_t paletteEntries, const std::vector<uint8_t>& rows) {
    std::vector<uint8_t> body;
    body.push_back(static_cast<uint8_t>(format));
    putU16(body, static_cast<uint32_t>(width));
    putU16(body, static_cast<uint32_t>(height));
    // Only the 8-bit format carries a color count, stored as entries minus one, so 256 entries are
    // written as 255.
    if (format == kBitmap8Bit) body.push_back(static_cast<uint8_t>(paletteEntries - 1));
    // The palette and the rows are compressed together as one zlib stream.
    std::vector<uint8_t> data = palette;
    data.insert(data.end(), rows.begin(), rows.end());
    std::vector<uint8_t> z = deflateBytes(data);
    body.insert(body.end(), z.begin(), z.end());
    return body;
}

int32_t TagBuffer::add(int32_t code, uint16_t id, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> withId;
    // The id goes first, in little-endian order, ahead of the body.
    putU16(withId, id);
    withId.insert(withId.end(), body.begin(), body.end());
    return addRaw(code, withId);
}

int32_t TagBuffer::addRaw(int32_t code, const std::vector<uint8_t>& body) {
    // The offset points at the tag's header, which is where at() and defineAt start reading.
    int32_t offset = static_cast<int32_t>(bytes.size());
    std::vector<uint8_t> tag = tagBytes(code, body, TagForm::Long);
    bytes.insert(bytes.end(), tag.begin(), tag.end());
    return offset;
}

BitmapTagLocation TagBuffer::at(int32_t offset) const { return at(offset, static_cast<int32_t>(bytes.size())); }

BitmapTagLocation TagBuffer::at(int32_t offset, int32_t available) const {
    // A smaller available than the buffer size lets a test act as if the later bytes had not yet
    // arrived.
    return BitmapTagLocation{bytes.data(), available, offset, version};
}

BitmapCharacter* defineAt(MovieBitmaps& movie, const TagBuffer& tags, int32_t offset) {
    TagReader reader(tags.bytes.data(), static_cast<int32_t>(tags.bytes.size()), tags.version, offset);
    // Any negative result from nextTagHeader means there is no complete tag at the offset, so
    // nothing is defined.
    if (reader.nextTagHeader(static_cast<int32_t>(tags.bytes.size())) < 0) return nullptr;
    return defineBitmap(movie, reader);
}

uint32_t texel(const Bitmap& bitmap, int32_t x, int32_t y) {
    uint32_t v;
    // The offset is y*rowBytes + 4*x. memcpy avoids an unaligned word read, and the word comes out
    // in host byte order.
    std::memcpy(&v, bitmap.pixels + static_cast<size_t>(y) * bitmap.rowBytes + 4 * x, 4);
    return v;
}

}  // namespace vexa::test
