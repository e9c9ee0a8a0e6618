// Fuzz target: arbitrary bitmap tag bodies of all five bitmap tags are decoded (tagBits
// with tables taken from the input) and drawn as bitmap fills, rotated and scaled, into a
// small target of a pixel format, sampling factor and dither mode chosen by the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <zlib.h>

#include "base/tag_reader.h"
#include "render/bitmaps/bitmap.h"
#include "render/edges.h"
#include "render/geometry.h"
#include "render/palette.h"
#include "render/rasterizer.h"
#include "render/shape_parser.h"
#include "render/target_bitmap.h"

using namespace vexa;

namespace {

// The target is 40 by 30 pixels; the shape's rectangle is sized from these in twips, 20 per pixel.
constexpr int32_t kWidth = 40;
constexpr int32_t kHeight = 30;
// The input's first byte, modulo 5, picks one of these tag codes.
const int32_t kTags[5] = {kTagBits, kTagBitsLossless, kTagBitsJpeg2, kTagBitsJpeg3, kTagBitsLossless2};

// Low byte first, as tag headers and record fields are laid out.
void putU16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void putU32(std::vector<uint8_t>& out, uint32_t v) {
    putU16(out, v & 0xFFFF);
    putU16(out, v >> 16);
}

// A shape body: one rectangle over the target filled with bitmap 1 at the matrix.
std::vector<uint8_t> shapeWithBitmapFill(uint8_t type, const Matrix& m) {
    // The used counter holds how many bits of the last byte are filled; 8 means the next bit opens
    // a new byte.
    std::vector<uint8_t> out;
    int used = 8;
    // Appends the n low bits of v, most significant first.
    auto bits = [&](uint32_t v, int n) {
        for (int b = n - 1; b >= 0; --b) {
            if (used == 8) {
                out.push_back(0);
                used = 0;
            }
            out.back() |= static_cast<uint8_t>(((v >> b) & 1) << (7 - used));
            used++;
        }
    };
    // Whole bytes reset used, so later bits begin a fresh byte; values go low byte first.
    auto bytes = [&](uint32_t v, int n) {
        used = 8;
        for (int i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    // One fill style of the chosen bitmap type, naming character id 1, which findBitmap resolves
    // to the bitmap under test.
    bytes(1, 1);
    bytes(type, 1);
    bytes(1, 2);
    // MATRIX with every part present, 32-bit fields.
    used = 8;
    // Each matrix part has a 5-bit field size of 31 and takes the low 31 bits of its values; scale
    // and rotate also carry a present flag.
    bits(1, 1);
    bits(31, 5);
    bits(static_cast<uint32_t>(m.a), 31);
    bits(static_cast<uint32_t>(m.d), 31);
    bits(1, 1);
    bits(31, 5);
    bits(static_cast<uint32_t>(m.b), 31);
    bits(static_cast<uint32_t>(m.c), 31);
    bits(31, 5);
    bits(static_cast<uint32_t>(m.tx), 31);
    bits(static_cast<uint32_t>(m.ty), 31);
    // No line styles; the 4-bit counts make fill indices one bit wide and line indices zero.
    bytes(0, 1);  // no lines
    used = 8;
    bits(1, 4);
    bits(0, 4);
    // The move uses 12-bit fields for -40, -40 twips, two pixels up and left of the target; fill0
    // is then index 1.
    bits(0, 1);
    bits(0x05, 5);  // move, fill0
    bits(12, 5);
    bits(static_cast<uint32_t>(-40 & 0xFFF), 12);
    bits(static_cast<uint32_t>(-40 & 0xFFF), 12);
    bits(1, 1);
    // The rectangle is 40*20+80 = 880 by 30*20+80 = 680 twips, so from -40 it reaches 840 by 640,
    // two pixels past every target edge.
    const int32_t steps[4][2] = {{kWidth * 20 + 80, 0}, {0, kHeight * 20 + 80}, {-(kWidth * 20 + 80), 0}, {0, -(kHeight * 20 + 80)}};
    for (const auto& s : steps) {
        bits(1, 1);
        bits(1, 1);
        // The deltas take 12+2 = 14 bits, holding -8192..8191, enough for 880; the general-line
        // flag writes both dx and dy.
        bits(12, 4);  // 14-bit deltas
        bits(1, 1);
        bits(static_cast<uint32_t>(s[0]) & 0x3FFF, 14);
        bits(static_cast<uint32_t>(s[1]) & 0x3FFF, 14);
    }
    // A non-edge record with no flags ends the shape.
    bits(0, 6);
    return out;
}

Bitmap* findBitmap(void* context, uint16_t id) { return id == 1 ? static_cast<Bitmap*>(context) : nullptr; }

void drawBitmap(Bitmap& bitmap, const uint8_t* options) {
    // Option byte 0 picks the format, a sampling factor of 1, 2 or 4 from bits 4 and up, smoothing
    // from bit 6 and dither from bits 6-7, so these choices overlap.
    int32_t format = options[0] % kPixelFormatCount;
    int32_t m = 1 << ((options[0] >> 4) % 3);
    uint8_t type = static_cast<uint8_t>(0x40 | (options[1] & 3));
    // The upper six bits of option byte 1 turn the fill 0 to 378 degrees in steps of 6.
    int32_t degrees = (options[1] >> 2) * 6;
    // Option byte 2 gives a scale of 2048 to 524288 and also sets ty, so scale and vertical offset
    // move together.
    Fixed scale = static_cast<Fixed>((options[2] + 1) * 2048);
    Matrix rotation = matrixRotation(degrees * kDegree);
    Matrix style;
    matrixConcat(matrixScale(scale * 20, scale * 20), rotation, style);
    // Whole-pixel offsets of -128 to 127, turned into twips.
    style.tx = (options[3] - 128) * 20;
    style.ty = (options[2] - 128) * 20;
    std::vector<uint8_t> body = shapeWithBitmapFill(type, style);

    TargetBitmap target;
    if (!target.create(format, kWidth, kHeight)) return;
    RenderPools pools;
    ShapeEdges shape;
    ShapeBuildParams params;
    // Maps twips onto the sampling grid: with m = 4, the 840-twip edge lands at 840*4/20 = 168,
    // pixel 42 at four samples per pixel.
    params.matrix = matrixScale(fixedDiv(m, 20), fixedDiv(m, 20));
    params.samplingFactor = m;
    params.bitmaps = BitmapLookup{findBitmap, &bitmap};
    if (options[3] & 1) {
        params.colorTransform.flags = kCxformHasMultiply | kCxformHasAdd;
        // An odd option byte 3 adds an alpha multiplier of -300 to 465 and a red add of -128 to
        // 127.
        params.colorTransform.aMul = static_cast<int16_t>(options[2] * 3 - 300);
        params.colorTransform.rAdd = static_cast<int16_t>(options[1] - 128);
    }
    ShapeSource source{body.data(), static_cast<int32_t>(body.size()), 8, 32};
    buildShapeEdges(pools, source, params, shape);

    Rasterizer rasterizer;
    rasterizer.smoothBitmaps = (options[0] & 0x40) != 0;
    // A dither value of 3 wraps to 0.
    rasterizer.ditherMode = (options[0] >> 6) % 3;
    rasterizer.useVectorUnit = (options[3] & 2) != 0;
    // Edges are rendered only when the target accepts the clip and sampling factor; they are
    // released either way.
    if (rasterizer.setTarget(target.target(), Rect{0, kWidth, 0, kHeight}, m)) {
        rasterizer.resetBuckets();
        rasterizer.blendsOverTarget = true;
        rasterizer.addInstance(shape.edges, shape.paints, nullptr);
        rasterizer.render();
    }
    releaseShapeEdges(pools, shape);
}

std::vector<uint8_t> deflated(const std::vector<uint8_t>& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<uint8_t> out(size);
    // Compresses into the worst-case size, then trims to the length zlib wrote.
    compress(out.data(), &size, data.data(), static_cast<uLong>(data.size()));
    out.resize(size);
    return out;
}

// A small JPEG made with libjpeg's encoder, with or without its tables.
std::vector<uint8_t> smallJpeg(int which) {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // The encoder fills buffer and size; the bytes are copied out before the buffer is freed.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = 16;
    info.image_height = 8;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 50, TRUE);
    // Which 1 writes only the tables, 2 an image with its tables suppressed, and 0 a complete
    // image with its own tables.
    if (which == 1) {
        jpeg_write_tables(&info);
    } else {
        if (which == 2) jpeg_suppress_tables(&info, TRUE);
        jpeg_start_compress(&info, which == 2 ? FALSE : TRUE);
        uint8_t row[16 * 3];
        for (int y = 0; y < 8; ++y) {
            for (int i = 0; i < 48; ++i) row[i] = static_cast<uint8_t>(i * 5 + y * 30);
            JSAMPROW rows[1] = {row};
            jpeg_write_scanlines(&info, rows, 1);
        }
        jpeg_finish_compress(&info);
    }
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

}  // namespace

// Input: tag selector, four option bytes, for tagBits a u16 tables length and the
// tables, then the tag body after the character id.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Needs the selector byte and four option bytes.
    if (size < 5) return 0;
    int32_t code = kTags[data[0] % 5];
    const uint8_t* options = data + 1;
    data += 5;
    size -= 5;
    MovieBitmaps movie;
    movie.maxPixels = 1 << 16;
    // Only tagBits reads a table length, clamped to what remains; zero defines no tables.
    if (code == kTagBits && size >= 2) {
        size_t tables = data[0] | (data[1] << 8);
        data += 2;
        size -= 2;
        if (tables > size) tables = size;
        if (tables > 0) defineJpegTables(movie, data, static_cast<int32_t>(tables));
        data += tables;
        size -= tables;
    }
    std::vector<uint8_t> tag;
    // Long-form header: the length field 0x3F is followed by a 32-bit length counting the body
    // plus the 2-byte id 1.
    putU16(tag, static_cast<uint32_t>(code << 6) | 0x3F);
    putU32(tag, static_cast<uint32_t>(size + 2));
    putU16(tag, 1);
    tag.insert(tag.end(), data, data + size);
    TagReader reader(tag.data(), static_cast<int32_t>(tag.size()), 8);
    // The header must parse back to the chosen code.
    if (reader.nextTagHeader(static_cast<int32_t>(tag.size())) != code) return 0;
    BitmapCharacter* character = defineBitmap(movie, reader);
    if (!character) return 0;
    BitmapTagLocation where{tag.data(), static_cast<int32_t>(tag.size()), 0, 8};
    // Drawing needs a ready decode; the character is freed whatever the result.
    if (ensureDecoded(*character, where) == BitmapDecode::ready) drawBitmap(character->bitmap, options);
    freeBitmapCharacter(character);
    return 0;
}

// Well-formed inputs of every tag to start from.
extern "C" size_t vexaFuzzSeed(std::vector<uint8_t>& out, unsigned index) {
    out.clear();
    // Kinds 0 to 4 use the selector of the same number; 5 reuses selector 0.
    unsigned kind = index % 6;
    out.push_back(static_cast<uint8_t>(kind == 5 ? 0 : kind));
    const uint8_t options[4] = {static_cast<uint8_t>(index * 37), static_cast<uint8_t>(index * 11),
                                static_cast<uint8_t>(index * 5 + 3), static_cast<uint8_t>(index)};
    out.insert(out.end(), options, options + 4);
    std::vector<uint8_t> body;
    switch (kind) {
    case 0: {  // tagBits with shared tables
        std::vector<uint8_t> tables = smallJpeg(1), image = smallJpeg(2);
        // Table length, the tables-only stream, then the table-less image as body.
        putU16(out, static_cast<uint32_t>(tables.size()));
        out.insert(out.end(), tables.begin(), tables.end());
        body = image;
        break;
    }
    case 2:
        body = smallJpeg(0);
        break;
    case 3: {
        std::vector<uint8_t> jpeg = smallJpeg(0);
        // A 32-bit JPEG length, the JPEG, then deflated alpha, one byte per pixel of the 16x8
        // image.
        putU32(body, static_cast<uint32_t>(jpeg.size()));
        body.insert(body.end(), jpeg.begin(), jpeg.end());
        std::vector<uint8_t> alpha(16 * 8);
        for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = static_cast<uint8_t>(i * 9);
        std::vector<uint8_t> z = deflated(alpha);
        body.insert(body.end(), z.begin(), z.end());
        break;
    }
    default: {  // lossless: formats 3, 4 and 5 in turn
        // Index / 6 cycles the format through 3, 4 and 5; the image is 5 by 4.
        int format = 3 + static_cast<int>((index / 6) % 3);
        body.push_back(static_cast<uint8_t>(format));
        putU16(body, 5);
        putU16(body, 4);
        std::vector<uint8_t> payload;
        if (format == 3) {
            // Format 3 adds a table-size byte of 3 and 16 table bytes ahead of the pixels in the
            // payload.
            body.push_back(3);
            for (int i = 0; i < 4 * 4; ++i) payload.push_back(static_cast<uint8_t>(i * 40));
        }
        // Rows are padded to four bytes: 5 one-byte pixels take 8, 5 two-byte pixels round 10 up
        // to 12, 5 four-byte pixels take 20.
        int rowBytes = format == 3 ? 8 : (format == 4 ? 12 : 20);
        for (int i = 0; i < rowBytes * 4; ++i) payload.push_back(static_cast<uint8_t>(i * 13));
        std::vector<uint8_t> z = deflated(payload);
        body.insert(body.end(), z.begin(), z.end());
        break;
    }
    }
    out.insert(out.end(), body.begin(), body.end());
    return out.size();
}
