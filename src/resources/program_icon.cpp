#include "resources/program_icon.h"

#include <algorithm>
#include <cstdlib>

namespace vexa {

namespace {

// Coverage of the pixel centre (x, y) by the band of half-width w around the segment
// (ax, ay)-(bx, by), all in 1/16 pixel; 0..16.
int32_t bandCoverage(int32_t x, int32_t y, int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t w) {
    int64_t dx = bx - ax, dy = by - ay;
    int64_t lengthSquared = dx * dx + dy * dy;
    int64_t t = ((x - ax) * dx + (y - ay) * dy);
    t = std::clamp<int64_t>(t, 0, lengthSquared);
    int64_t px = ax + (lengthSquared ? dx * t / lengthSquared : 0) - x;
    int64_t py = ay + (lengthSquared ? dy * t / lengthSquared : 0) - y;
    int64_t distanceSquared = px * px + py * py;
    int64_t inner = int64_t(w - 8) * (w - 8), outer = int64_t(w + 8) * (w + 8);
    if (distanceSquared <= inner) return 16;
    if (distanceSquared >= outer) return 0;
    // Linear fall-off across one pixel.
    int64_t distance = 0;
    while ((distance + 1) * (distance + 1) <= distanceSquared) distance++;
    return static_cast<int32_t>(std::clamp<int64_t>(w + 8 - distance, 0, 16));
}

}  // namespace

// A rounded deep-blue tile with a white V across it.
std::vector<uint8_t> drawProgramIcon(int32_t size) {
    size = std::clamp(size, 8, 256);
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
    const int32_t unit = size * 16;       // the icon's side in 1/16 pixel
    const int32_t radius = unit / 5;      // corner radius
    const int32_t stroke = unit / 12;     // half-width of the V's strokes
    for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x) {
            int32_t cx = x * 16 + 8, cy = y * 16 + 8;
            // Tile coverage: inside the rounded square.
            int32_t nx = std::clamp(cx, radius, unit - radius), ny = std::clamp(cy, radius, unit - radius);
            int64_t ddx = cx - nx, ddy = cy - ny;
            int32_t tile = ddx * ddx + ddy * ddy <= int64_t(radius) * radius ? 16 : 0;
            int32_t mark = std::max(bandCoverage(cx, cy, unit * 5 / 20, unit * 5 / 20, unit / 2, unit * 15 / 20, stroke),
                                    bandCoverage(cx, cy, unit * 15 / 20, unit * 5 / 20, unit / 2, unit * 15 / 20, stroke));
            uint8_t* p = &pixels[(static_cast<size_t>(y) * size + x) * 4];
            int32_t red = 24 + (255 - 24) * mark / 16, green = 64 + (255 - 64) * mark / 16, blue = 160 + (255 - 160) * mark / 16;
            p[0] = static_cast<uint8_t>(red);
            p[1] = static_cast<uint8_t>(green);
            p[2] = static_cast<uint8_t>(blue);
            p[3] = static_cast<uint8_t>(tile * 255 / 16);
        }
    }
    return pixels;
}

}  // namespace vexa
