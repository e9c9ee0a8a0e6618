// Fuzz target: arbitrary shape, morph and glyph bytes are parsed into edges at a matrix
// chosen by the first input bytes, rendered into a small 32-bit target at a sampling
// factor, and hit tested.
#include <cstdint>
#include <cstring>
#include <vector>

#include "render/edges.h"
#include "render/rasterizer.h"
#include "render/shape_parser.h"

using namespace vexa;

namespace {

// Side of the square 32-bit test target in pixels, so each row is 48 * 4 bytes and the clip rect
// passed to setTarget is 0..48 on both axes.
constexpr int32_t kSize = 48;

// Copies four bytes in host byte order and advances the cursor. With fewer than four bytes left it
// consumes nothing and returns 0, so matrix fields past the end of a short input are zero.
int32_t readInt(const uint8_t*& data, size_t& size) {
    int32_t v = 0;
    if (size >= 4) {
        std::memcpy(&v, data, 4);
        data += 4;
        size -= 4;
    }
    return v;
}

// A few well-formed definitions to mutate, written bit by bit.
struct Bits {
    // Bits are written most significant first. used counts the bits filled in the last byte;
    // starting at 8 makes the first ub call push a fresh byte.
    std::vector<uint8_t> out;
    int used = 8;
    void ub(uint32_t v, int n) {
        for (int b = n - 1; b >= 0; --b) {
            if (used == 8) {
                out.push_back(0);
                used = 0;
            }
            // Example: ub(5, 3) on an empty writer pushes a byte and sets bits 7, 6 and 5, giving
            // 0xA0. Only the low n bits of v are kept, and n of 0 writes nothing.
            out.back() |= static_cast<uint8_t>(((v >> b) & 1) << (7 - used));
            used++;
        }
    }
    void byte(uint8_t v) {
        // Setting used to 8 byte-aligns the stream, so a later ub starts a new byte instead of
        // OR-ing into this one.
        used = 8;
        out.push_back(v);
    }
};

// Writes the two style bit widths, a style-change record with a 12-bit move to (100, 100) and
// style indices 1, 0 and 1, then four 12-bit straight edges and one curve. It ends with six zero
// bits. When fillBits or lineBits is 0, the matching indices take no bits.
void rectangleRecords(Bits& w, int fillBits, int lineBits) {
    w.ub(static_cast<uint32_t>(fillBits), 4);
    w.ub(static_cast<uint32_t>(lineBits), 4);
    w.ub(0, 1);
    w.ub(0x0F, 5);  // move, fill0, fill1, line
    w.ub(12, 5);
    w.ub(100, 12);
    w.ub(100, 12);
    w.ub(1, static_cast<int>(fillBits));
    w.ub(0, static_cast<int>(fillBits));
    w.ub(1, static_cast<int>(lineBits));
    // The four steps add up to zero, so the straight edges close a 600 by 500 rectangle back at
    // the move point.
    const int32_t steps[4][2] = {{600, 0}, {0, 500}, {-600, 0}, {0, -500}};
    for (const auto& s : steps) {
        w.ub(1, 1);
        w.ub(1, 1);
        w.ub(10, 4);  // 12-bit deltas
        w.ub(1, 1);
        w.ub(static_cast<uint32_t>(s[0]), 12);
        w.ub(static_cast<uint32_t>(s[1]), 12);
    }
    // A curve back and forth.
    w.ub(1, 1);
    w.ub(0, 1);
    w.ub(10, 4);
    w.ub(300, 12);
    // Because ub keeps only the low 12 bits, the negative delta is stored as its 12-bit two's
    // complement.
    w.ub(static_cast<uint32_t>(-400), 12);
    w.ub(300, 12);
    w.ub(400, 12);
    w.ub(0, 6);
}

}  // namespace

// Lays out a seed the way LLVMFuzzerTestOneInput reads it: four header bytes, five little-endian
// ints, then the definition. index % 3 picks the mode, and byte 1 is 32, which is even, so it
// selects kTagShape2. Byte 2 gives sampling 1 << (index % 3), and byte 3 leaves the vector unit
// off.
extern "C" size_t vexaFuzzSeed(std::vector<uint8_t>& out, unsigned index) {
    Bits w;
    // Parameters: mode, tag code, sampling, then matrix a, d, b, tx, ty.
    uint8_t mode = static_cast<uint8_t>(index % 3);
    for (uint8_t b : {mode, uint8_t(32), uint8_t(index % 3), uint8_t(0)}) w.byte(b);
    // Order matches the reads below: a and d are 0x1000, b steps through 0, 300 … 1200, and tx and
    // ty are 10.
    const int32_t params[] = {0x1000, 0x1000, static_cast<int32_t>(index % 5) * 300, 10, 10};
    for (int32_t p : params) {
        for (int i = 0; i < 4; ++i) w.byte(static_cast<uint8_t>(p >> (8 * i)));
    }
    if (mode == 0) {
        // Shape: a solid fill with alpha, a gradient, one line style, then the records.
        for (uint8_t b : {uint8_t(2), uint8_t(0), uint8_t(200), uint8_t(10), uint8_t(10), uint8_t(128)}) w.byte(b);
        for (uint8_t b : {uint8_t(0x10), uint8_t(0), uint8_t(2), uint8_t(0), uint8_t(255), uint8_t(0), uint8_t(0),
                          uint8_t(255), uint8_t(255), uint8_t(0), uint8_t(0), uint8_t(255), uint8_t(255)})
            w.byte(b);
        for (uint8_t b : {uint8_t(1), uint8_t(60), uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(255), uint8_t(255)}) w.byte(b);
        rectangleRecords(w, 2, 1);
    } else if (mode == 1) {
        // Morph: end-shape offset, one solid pair, one line pair, start and end records.
        Bits body;
        for (uint8_t b : {uint8_t(1), uint8_t(0), uint8_t(255), uint8_t(0), uint8_t(0), uint8_t(255), uint8_t(0),
                          uint8_t(0), uint8_t(255), uint8_t(200)})
            body.byte(b);
        for (uint8_t b : {uint8_t(1), uint8_t(20), uint8_t(0), uint8_t(100), uint8_t(0), uint8_t(0), uint8_t(0),
                          uint8_t(0), uint8_t(255), uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(255)})
            body.byte(b);
        rectangleRecords(body, 1, 1);
        // The offset is the byte length of the styles and start records, so it points just past
        // them to the end-shape records appended next.
        uint32_t offset = static_cast<uint32_t>(body.out.size());
        for (int i = 0; i < 4; ++i) w.byte(static_cast<uint8_t>(offset >> (8 * i)));
        for (uint8_t b : body.out) w.byte(b);
        // The end records use zero style widths, so they carry no style indices.
        rectangleRecords(w, 0, 0);
    } else {
        rectangleRecords(w, 1, 0);
    }
    out = w.out;
    return out.size();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    uint8_t mode = data[0] % 3;
    int32_t tagCode = (data[1] & 1) ? kTagShape3 : kTagShape2;
    int32_t sampling = 1 << (data[2] % 3);
    bool vectorUnit = (data[3] & 1) != 0;
    data += 4;
    size -= 4;
    Matrix matrix;
    matrix.a = readInt(data, size);
    matrix.d = readInt(data, size);
    matrix.b = readInt(data, size);
    // c is tied to b, so only five ints are read for a full matrix.
    matrix.c = -matrix.b;
    matrix.tx = readInt(data, size);
    matrix.ty = readInt(data, size);

    RenderPools pools;
    ShapeEdges shape;
    ShapeSource source{data, static_cast<int32_t>(size), 8, tagCode};
    ShapeBuildParams params;
    params.matrix = matrix;
    params.samplingFactor = sampling;
    params.deviceBounds = Rect{-40000, 40000, -40000, 40000};
    params.colorTransform.flags = kCxformHasMultiply;
    params.colorTransform.aMul = 200;
    // The morph ratio is the low 16 bits of tx; the seeds' tx of 10 gives ratio 10.
    uint16_t ratio = static_cast<uint16_t>(matrix.tx);
    Paint glyphPaint;
    // Exactly one builder fills shape. The glyph builder takes the raw matrix and sampling instead
    // of params.
    if (mode == 0) buildShapeEdges(pools, source, params, shape);
    else if (mode == 1) buildMorphEdges(pools, source, params, ratio, shape);
    else buildGlyphEdges(pools, source, matrix, &glyphPaint, sampling, shape);

    // The target starts opaque grey, so blending over the target mixes with nonzero pixels.
    std::vector<uint32_t> pixels(kSize * kSize, 0xFF808080u);
    RenderTarget target;
    target.bits = reinterpret_cast<uint8_t*>(pixels.data());
    target.rowBytes = kSize * 4;
    target.width = kSize;
    target.height = kSize;
    Rasterizer rasterizer;
    rasterizer.useVectorUnit = vectorUnit;
    // Rendering happens only if setTarget accepts the target. Hit testing and releasing the edges
    // run either way.
    if (rasterizer.setTarget(target, Rect{0, kSize, 0, kSize}, sampling)) {
        rasterizer.resetBuckets();
        rasterizer.blendsOverTarget = true;
        rasterizer.addInstance(shape.edges, shape.paints, nullptr);
        rasterizer.render();
    }
    // Masking with 0xFF keeps both coordinates in 0..255; the seeds give (10, 10).
    hitTestEdges(shape.edges, Point{matrix.tx & 0xFF, matrix.ty & 0xFF});
    releaseShapeEdges(pools, shape);
    return 0;
}
