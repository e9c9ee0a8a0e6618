// The small value types of the drawing path: 16.16 fixed point, points, inclusive
// rectangles, affine matrices, color transforms and the two color records.
#pragma once

#include <cstdint>

namespace vexa {

// Signed 16.16 fixed point: 0x10000 is 1.0.
using Fixed = int32_t;
constexpr Fixed kFixedOne = 0x10000;

struct Point {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const Point&) const = default;
};

// Inclusive bounds. Empty when xmin is kRectEmptyValue.
constexpr int32_t kRectEmptyValue = 0x7FFFFFF;
constexpr int32_t kRectEverythingMin = -4194304;
constexpr int32_t kRectEverythingMax = 4194303;

struct Rect {
    int32_t xmin = kRectEmptyValue;
    int32_t xmax = kRectEmptyValue;
    int32_t ymin = kRectEmptyValue;
    int32_t ymax = kRectEmptyValue;

    bool isEmpty() const { return xmin == kRectEmptyValue; }
    bool operator==(const Rect&) const = default;
};

// x' = a*x + c*y + tx, y' = b*x + d*y + ty; a..d are Fixed, tx/ty whole units.
struct Matrix {
    Fixed a = kFixedOne;
    Fixed b = 0;
    Fixed c = 0;
    Fixed d = kFixedOne;
    int32_t tx = 0;
    int32_t ty = 0;
    bool operator==(const Matrix&) const = default;
};

// Multipliers 8.8 (256 = 1.0), add terms in color units.
constexpr int32_t kCxformHasMultiply = 1;
constexpr int32_t kCxformHasAdd = 2;

struct ColorTransform {
    int32_t flags = 0;
    int16_t aMul = 256;
    int16_t aAdd = 0;
    int16_t rMul = 256;
    int16_t rAdd = 0;
    int16_t gMul = 256;
    int16_t gAdd = 0;
    int16_t bMul = 256;
    int16_t bAdd = 0;
    bool operator==(const ColorTransform&) const = default;
};

// Red in bits 0-7, green 8-15, blue 16-23, alpha 24-31.
using PackedRGBA = uint32_t;

constexpr PackedRGBA packRGBA(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) {
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16) | ((a & 0xFF) << 24);
}
constexpr uint32_t redOf(PackedRGBA c) { return c & 0xFF; }
constexpr uint32_t greenOf(PackedRGBA c) { return (c >> 8) & 0xFF; }
constexpr uint32_t blueOf(PackedRGBA c) { return (c >> 16) & 0xFF; }
constexpr uint32_t alphaOf(PackedRGBA c) { return c >> 24; }

// Four 16-bit channels in the order blue, green, red, alpha; each 0..255.
struct ChannelColor {
    uint16_t blue = 0;
    uint16_t green = 0;
    uint16_t red = 0;
    uint16_t alpha = 0;
    bool operator==(const ChannelColor&) const = default;
};

// A quadratic segment; a straight one keeps its control point at the midpoint.
struct Curve {
    int32_t x0 = 0, y0 = 0;
    int32_t cx = 0, cy = 0;
    int32_t x1 = 0, y1 = 0;
    bool isLine = false;
    bool operator==(const Curve&) const = default;
};

}  // namespace vexa
