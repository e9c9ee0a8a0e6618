/*
 * Builds and applies the per-channel lookup table of a bitmap color transform. buildColorTable
 * fills the four maps and the flag once per paint. applyColorTable then sends each sampled
 * premultiplied texel through the table, using a plain per-byte lookup when the flag is clear.
 */
#include "render/bitmap_color_table.h"

namespace vexa {

namespace {

// Each entry is the transform in 8.8 fixed point. With mul 128 and add 10, i = 200 gives (2560 +
// 25600) >> 8 = 110; results outside 0..255 are clamped.
void buildMap(uint8_t* map, int32_t mul, int32_t add) {
    for (int32_t i = 0; i < 256; ++i) {
        int32_t v = (add * 256 + i * mul) >> 8;
        map[i] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
}

uint32_t pack(uint32_t b, uint32_t g, uint32_t r, uint32_t a) { return b | (g << 8) | (r << 16) | (a << 24); }

}  // namespace

void buildColorTable(const ColorTransform& cx, bool bitmapHasAlpha, uint8_t* table) {
    buildMap(table + kColorTableRed, cx.rMul, cx.rAdd);
    buildMap(table + kColorTableGreen, cx.gMul, cx.gAdd);
    buildMap(table + kColorTableBlue, cx.bMul, cx.bAdd);
    buildMap(table + kColorTableAlpha, cx.aMul, cx.aAdd);
    table[kColorTableAlpha] = 0;
    table[kColorTableFlag] = (cx.aMul < 256 || cx.aAdd < 0 || bitmapHasAlpha) ? 1 : 0;
}

uint32_t applyColorTable(const uint8_t* t, uint32_t texel) {
    uint32_t b = texel & 0xFF, g = (texel >> 8) & 0xFF, r = (texel >> 16) & 0xFF, a = texel >> 24;
    // With aMul at least 256 and aAdd not negative, alpha entry 255 clamps to 255, so opaque
    // texels stay opaque and need no unpremultiply.
    if (!t[kColorTableFlag]) {
        return pack(t[kColorTableBlue + b], t[kColorTableGreen + g], t[kColorTableRed + r], t[kColorTableAlpha + a]);
    }
    if (a == 0) return 0;
    if (a != 255) {
        // Unpremultiply by a fixed-point reciprocal: a = 128 gives k = 510, so c = 64 becomes (64
        // x 510) >> 8 = 127.
        uint32_t k = 65280 / a;
        auto straight = [k](uint32_t c) {
            uint32_t v = (c * k) >> 8;
            return v > 255 ? 255u : v;  // colors above their alpha (malformed texels)
        };
        b = straight(b);
        g = straight(g);
        r = straight(r);
    }
    uint32_t alpha = t[kColorTableAlpha + a];
    b = t[kColorTableBlue + b];
    g = t[kColorTableGreen + g];
    r = t[kColorTableRed + r];
    // Premultiplied by the new alpha, opaque texels included, so a lowered alpha keeps
    // the colors in proportion.
    if (alpha != 255) {
        // Premultiply with alpha + 1 so that 255 would keep a color whole: alpha 128 and b = 200
        // give (129 x 200) >> 8 = 100.
        b = ((alpha + 1) * b) >> 8;
        g = ((alpha + 1) * g) >> 8;
        r = ((alpha + 1) * r) >> 8;
    }
    return pack(b, g, r, alpha);
}

void applyColorTable(const uint8_t* table, uint32_t* texels, int32_t count) {
    for (int32_t i = 0; i < count; ++i) texels[i] = applyColorTable(table, texels[i]);
}

}  // namespace vexa
