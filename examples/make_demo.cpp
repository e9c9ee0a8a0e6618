// Writes the demo movie: a white stage with a sliding orange rectangle and a sprite
// whose blue disc pulses, four frames at 12 frames per second, compressed.
//   make_demo OUT.vxb
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "support/bit_writer.h"
#include "support/movie_builder.h"
#include "support/record_writer.h"
#include "support/shape_writer.h"

using vexa::Matrix;
using vexa::Rect;
using vexa::test::BitWriter;
using vexa::test::MovieBuilder;
using vexa::test::ShapeRecords;
using vexa::test::TagList;

namespace {

constexpr int kTagShape = 2;
constexpr int kTagPlace2 = 26;

constexpr unsigned kPlaceMove = 0x01;
constexpr unsigned kPlaceHasCharacter = 0x02;
constexpr unsigned kPlaceHasMatrix = 0x04;

// tagShape body: id, bounds, then the style arrays (one solid fill, one line) and records.
BitWriter shape(uint16_t id, const Rect& bounds, vexa::PackedRGBA fill, uint16_t lineWidth, vexa::PackedRGBA line,
                const ShapeRecords& records) {
    BitWriter body;
    body.u16(id);
    vexa::test::writeRect(body, bounds);
    body.bytes(vexa::test::shapeBody(kTagShape, {vexa::test::solidFill(fill)}, {{lineWidth, line}}, records));
    return body;
}

// Fill 1 on the right of the outline, line 1 along it.
ShapeRecords outline(int32_t x, int32_t y) {
    ShapeRecords records(1, 1);
    records.change({.moveTo = vexa::Point{x, y}, .fill0 = 0, .fill1 = 1, .line = 1});
    return records;
}

BitWriter rectangleShape(uint16_t id, int32_t width, int32_t height) {
    ShapeRecords records = outline(0, 0);
    records.lineTo(width, 0).lineTo(width, height).lineTo(0, height).lineTo(0, 0);
    return shape(id, Rect{-20, width + 20, -20, height + 20}, vexa::packRGBA(255, 140, 0), 40,
                 vexa::packRGBA(120, 60, 0), records);
}

// A disc of eight quadratic pieces around (0, 0).
BitWriter discShape(uint16_t id, int32_t radius) {
    const double step = 3.14159265358979323846 / 4;
    const double controlRadius = radius / std::cos(step / 2);
    ShapeRecords records = outline(radius, 0);
    for (int k = 1; k <= 8; ++k) {
        int32_t cx = static_cast<int32_t>(std::lround(controlRadius * std::cos((k - 0.5) * step)));
        int32_t cy = static_cast<int32_t>(std::lround(controlRadius * std::sin((k - 0.5) * step)));
        int32_t ax = k == 8 ? radius : static_cast<int32_t>(std::lround(radius * std::cos(k * step)));
        int32_t ay = k == 8 ? 0 : static_cast<int32_t>(std::lround(radius * std::sin(k * step)));
        records.curveTo(cx, cy, ax, ay);
    }
    return shape(id, Rect{-radius - 20, radius + 20, -radius - 20, radius + 20}, vexa::packRGBA(40, 90, 220), 20,
                 vexa::packRGBA(10, 30, 90), records);
}

BitWriter place(unsigned flags, uint16_t depth, uint16_t id, const Matrix& matrix) {
    BitWriter body;
    body.u8(flags).u16(depth);
    if (flags & kPlaceHasCharacter) body.u16(id);
    vexa::test::writeMatrix(body, matrix);
    return body;
}

Matrix translate(int32_t x, int32_t y) {
    Matrix m;
    m.tx = x;
    m.ty = y;
    return m;
}

Matrix scaleAt(double scale, int32_t x, int32_t y) {
    Matrix m = translate(x, y);
    m.a = m.d = static_cast<vexa::Fixed>(std::lround(scale * 65536));
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo OUT.vxb\n");
        return 1;
    }
    MovieBuilder movie(6);
    movie.frameSize(550, 400).frameRate(12 << 8);
    movie.backgroundColor(255, 255, 255);
    movie.tag(kTagShape, rectangleShape(1, 2400, 1600));
    movie.tag(kTagShape, discShape(2, 1000));

    TagList pulse;
    pulse.tag(kTagPlace2, place(kPlaceHasCharacter | kPlaceHasMatrix, 1, 2, scaleAt(1.0, 0, 0)));
    pulse.showFrame();
    pulse.tag(kTagPlace2, place(kPlaceMove | kPlaceHasMatrix, 1, 0, scaleAt(1.25, 0, 0)));
    pulse.showFrame();
    movie.sprite(3, pulse);

    movie.tag(kTagPlace2, place(kPlaceHasCharacter | kPlaceHasMatrix, 1, 1, translate(1000, 3000)));
    movie.tag(kTagPlace2, place(kPlaceHasCharacter | kPlaceHasMatrix, 2, 3, translate(7500, 4000)));
    movie.showFrame();
    for (int frame = 1; frame < 4; ++frame) {
        movie.tag(kTagPlace2, place(kPlaceMove | kPlaceHasMatrix, 1, 0, translate(1000 + frame * 1200, 3000)));
        movie.showFrame();
    }

    std::vector<uint8_t> bytes = movie.build(/*compressed=*/true);
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (std::fclose(out) != 0 || !written) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
