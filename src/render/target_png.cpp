/*
 * Feeds a render target to the PNG writer row by row. writePng wraps the target in TargetRows and
 * passes pngRow with it as context. pngRow takes 32-bit rows straight from the pixels, expands
 * other formats into a reused width-sized buffer, then converts premultiplied blue, green, red,
 * alpha to straight RGBA. rows lives on writePng's stack and is valid only during the inner
 * writePng call.
 */
#include "render/target_png.h"

#include <vector>

#include "platform/png_writer.h"
#include "render/target_pixels.h"

namespace vexa {

namespace {

// Premultiplied blue, green, red, alpha to straight red, green, blue, alpha.
void unpremultiplyRow(const uint8_t* in, int32_t width, uint8_t* out) {
    for (int32_t x = 0; x < width; ++x, in += 4, out += 4) {
        uint32_t a = in[3];
        uint32_t b = in[0], g = in[1], r = in[2];
        if (a != 0 && a != 255) {
            // Rounded division: r = 100 at a = 128 gives (25500 + 64) / 128 = 199. Alpha 0 and 255
            // keep the bytes as they are.
            r = (r * 255 + a / 2) / a;
            g = (g * 255 + a / 2) / a;
            b = (b * 255 + a / 2) / a;
        }
        out[0] = static_cast<uint8_t>(r > 255 ? 255 : r);
        out[1] = static_cast<uint8_t>(g > 255 ? 255 : g);
        out[2] = static_cast<uint8_t>(b > 255 ? 255 : b);
        out[3] = static_cast<uint8_t>(a);
    }
}

struct TargetRows {
    const RenderTarget* target;
    bool thirtyTwo;
    std::vector<uint32_t> expanded;
};

bool pngRow(const void* context, int32_t y, uint8_t* out) {
    auto& rows = *static_cast<TargetRows*>(const_cast<void*>(context));
    const RenderTarget& target = *rows.target;
    // xOrigin offsets the row by whole 4-byte pixels. For other formats this pointer is replaced
    // by the expanded buffer.
    const uint8_t* pixels = targetRow(target, y) + static_cast<size_t>(target.xOrigin) * 4;
    if (!rows.thirtyTwo) {
        if (!expandTargetRow(target, y, rows.expanded.data())) return false;
        pixels = reinterpret_cast<const uint8_t*>(rows.expanded.data());
    }
    unpremultiplyRow(pixels, target.width, out);
    return true;
}

}  // namespace

bool writePng(const RenderTarget& target, const std::string& path) {
    if (!target.bits || target.width <= 0 || target.height <= 0) return false;
    TargetRows rows{&target, target.format == kPixelFormat32 || target.format == kPixelFormat32Alternate, {}};
    // Sized once, so every pngRow call reuses the same buffer.
    rows.expanded.resize(static_cast<size_t>(target.width));
    // A target whose pixels cannot be read writes no file at all.
    if (!rows.thirtyTwo && !expandTargetRow(target, 0, rows.expanded.data())) return false;
    return writePng(PngImage{target.width, target.height, pngRow, &rows}, path);
}

}  // namespace vexa
