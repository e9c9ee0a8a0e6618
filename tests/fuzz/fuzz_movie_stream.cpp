// Feeds arbitrary bytes to a movie stream in pieces of varying sizes (the first input
// byte picks the pattern), then walks every tag that arrived and reads records from
// the bodies. Checks the stream's invariants after every piece.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "movie/movie_stream.h"
#include "player/player.h"
#include "base/tag_reader.h"

namespace {

using vexa::MovieStream;
using vexa::TagReader;

// Declared lengths above this are cut down so that no run allocates gigabytes.
constexpr uint32_t kLargestDeclaredLength = 1u << 24;

void check(bool condition) {
    if (!condition) std::abort();
}

void checkInvariants(const MovieStream& stream) {
    check(stream.scanPos >= 0);
    if (stream.status != vexa::kMovieOk || stream.dataMode) return;
    if (stream.totalLength < 0) {
        check(stream.buffer() == nullptr);
        return;
    }
    check(stream.capacity() == stream.totalLength + 1);
    check(stream.received >= 8 && stream.received <= stream.totalLength);
    check(stream.buffer()[stream.totalLength] == 0);
    check(stream.buffer()[0] == 'K');
    if (stream.headerParsed) check(stream.scanPos <= stream.received || stream.complete());
}

void pushInPieces(MovieStream& stream, const std::vector<uint8_t>& file, uint8_t pattern) {
    size_t at = 0;
    uint32_t state = pattern * 2654435761u + 1;
    while (at < file.size()) {
        state = state * 1103515245u + 12345u;
        size_t piece = (state >> 16) % (pattern & 1 ? 2048 : 40);
        if (piece > file.size() - at) piece = file.size() - at;
        stream.pushBytes(file.data() + at, piece);
        at += piece;
        checkInvariants(stream);
    }
}

// Reads records from a tag body the way tag handlers would, bounded by the tag.
void readBody(TagReader reader) {
    reader.limit = reader.tagEnd;
    reader.readRect();
    reader.readMatrix();
    reader.readCxformWithAlpha();
    reader.readRGBA();
    reader.stringInPlaceLimited();
    reader.readUB(reader.readU8() & 31);
}

void walkTags(const MovieStream& stream) {
    if (!stream.headerParsed) return;
    TagReader walk = stream.readerAt(stream.firstTagPos);
    walk.limit = stream.totalLength;
    for (int steps = 0; steps < 100000; ++steps) {
        int32_t code = walk.nextTagHeader(stream.received);
        if (code < 0) return;
        check(walk.tagStart < walk.tagEnd && walk.tagEnd <= stream.received);
        readBody(walk);
        if (code == 39 && walk.tagEnd - walk.pos >= 4) {
            TagReader inner = walk;
            inner.pos += 4;
            inner.limit = walk.tagEnd;
            for (int innerSteps = 0; innerSteps < 10000 && inner.nextTagHeader(walk.tagEnd) >= 0; ++innerSteps) {
                check(inner.tagEnd <= walk.tagEnd);
                readBody(inner);
                inner.pos = inner.tagEnd;
            }
        }
        walk.pos = walk.tagEnd;
    }
}

void putTotalLength(std::vector<uint8_t>& file, uint32_t total) {
    for (int i = 0; i < 4; ++i) file[4 + i] = static_cast<uint8_t>(total >> (8 * i));
}

std::vector<uint8_t> seedMovie(bool compressed, unsigned variant) {
    // 550x400 at 12 fps, a background color, a sprite and a few frames.
    std::vector<uint8_t> image = {'K', 'V', 'X', 6, 0, 0, 0, 0, 0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00,
                                  0x00, 0x0C, 0x03, 0x00, 0x43, 0x02, 0xFF, 0xFF, 0xFF, 0xC8, 0x09, 0x01, 0x00, 0x01,
                                  0x00, 0x40, 0x00, 0x00, 0x00, 0x40, 0x00, 0x40, 0x00};
    for (unsigned frame = 0; frame < 1 + variant % 5; ++frame) {
        image.insert(image.end(), {0xBF, 0x00, 0x05, 0x00, 0x00, 0x00, 1, 2, 3, 4, 5, 0x40, 0x00});
    }
    image.insert(image.end(), {0x00, 0x00});
    uint32_t total = static_cast<uint32_t>(image.size());
    putTotalLength(image, total);
    if (!compressed) return image;
    uLongf room = compressBound(total - 8);
    std::vector<uint8_t> out(8 + room);
    std::copy(image.begin(), image.begin() + 8, out.begin());
    out[0] = 'Z';
    compress2(out.data() + 8, &room, image.data() + 8, total - 8, 6);
    out.resize(8 + room);
    return out;
}

// The input's first byte: bits 6-7 pick how the rest becomes a file: as it is; after a
// valid uncompressed header (so the rest is read as tags); the same compressed; after a
// compressed signature (so the rest is read as a zlib stream). Bit 5 makes the total
// length match the file, otherwise it claims more than is there. Bits 0-4 pick the
// piece sizes and the data stream's options.
std::vector<uint8_t> makeFile(uint8_t pattern, const uint8_t* data, size_t size) {
    unsigned mode = pattern >> 6;
    if (mode == 0) return std::vector<uint8_t>(data, data + size);
    // Signature, version, total length, a 550x400 RECT, 12 frames per second, 3 frames.
    std::vector<uint8_t> file = {'K', 'V', 'X', 6, 0, 0, 0, 0, 0x78, 0x00, 0x05, 0x5F, 0x00, 0x00,
                                 0x0F, 0xA0, 0x00, 0x00, 0x0C, 0x03, 0x00};
    if (mode == 3) file.resize(8);
    file.insert(file.end(), data, data + size);
    uint32_t total = static_cast<uint32_t>(file.size());
    if (!(pattern & 0x20)) total += 1 + (pattern & 0x1F) * 97u;
    putTotalLength(file, total);
    if (mode == 1) return file;
    file[0] = 'Z';
    if (mode == 3) return file;
    uLongf room = compressBound(static_cast<uLong>(file.size() - 8));
    std::vector<uint8_t> packed(8 + room);
    std::copy(file.begin(), file.begin() + 8, packed.begin());
    compress2(packed.data() + 8, &room, file.data() + 8, static_cast<uLong>(file.size() - 8), 1);
    packed.resize(8 + room);
    return packed;
}

}  // namespace

extern "C" size_t vexaFuzzSeed(std::vector<uint8_t>& out, unsigned index) {
    out = seedMovie(index % 2 == 1, index / 2);
    out.insert(out.begin(), static_cast<uint8_t>(index * 37 & 0x1F));
    return out.size();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    uint8_t pattern = data[0];
    std::vector<uint8_t> file = makeFile(pattern, data + 1, size - 1);
    if (file.size() >= 8) {
        uint32_t total = uint32_t{file[4]} | (uint32_t{file[5]} << 8) | (uint32_t{file[6]} << 16) | (uint32_t{file[7]} << 24);
        if (total > kLargestDeclaredLength && total < 0x80000000u) putTotalLength(file, total & (kLargestDeclaredLength - 1));
    }

    vexa::Player player;
    MovieStream& root = player.rootMovie();
    pushInPieces(root, file, pattern);
    root.processArrived();
    walkTags(root);

    MovieStream copy(&player);
    if (copy.shareMovieOf(root)) walkTags(copy);
    root.reset();
    checkInvariants(root);
    if (copy.sharedBuffer) walkTags(copy);

    MovieStream dataStream(&player);
    dataStream.beginData(pattern & 2, pattern & 4 ? static_cast<int32_t>(file.size()) : 0);
    pushInPieces(dataStream, file, pattern);
    check(dataStream.status != vexa::kMovieOk || dataStream.received == static_cast<int32_t>(file.size()));
    walkTags(dataStream);
    return 0;
}
