/*
 * Writes RECT and CXFORM records and plain colors into a BitWriter. Records are flushed to a byte
 * boundary before and after, and field widths come from signedBitsFor over the values unless a
 * width is given. The two CXFORM variants share one routine and differ only in whether alpha terms
 * are written.
 */
#include "support/record_writer.h"

#include <algorithm>

namespace vexa::test {

namespace {

void writeTransform(BitWriter& out, const ColorTransform& cx, bool withAlpha) {
    // A group is written when its flag is set or any of its terms differs from its default, 256
    // for multiply terms and 0 for add terms. Alpha terms count only in the alpha form.
    bool hasMultiply = (cx.flags & kCxformHasMultiply) || cx.rMul != 256 || cx.gMul != 256 || cx.bMul != 256 ||
                       (withAlpha && cx.aMul != 256);
    bool hasAdd = (cx.flags & kCxformHasAdd) || cx.rAdd != 0 || cx.gAdd != 0 || cx.bAdd != 0 || (withAlpha && cx.aAdd != 0);
    // Multiply and add terms share one width, the widest either group needs. For example, rMul 512
    // with no add terms takes signedBitsFor({512,256,256,0}).
    int bits = 0;
    if (hasMultiply) bits = std::max(bits, signedBitsFor({cx.rMul, cx.gMul, cx.bMul, withAlpha ? cx.aMul : int16_t{0}}));
    if (hasAdd) bits = std::max(bits, signedBitsFor({cx.rAdd, cx.gAdd, cx.bAdd, withAlpha ? cx.aAdd : int16_t{0}}));
    // Flushing before and after keeps the record byte-aligned, so a byte field written next does
    // not share a byte with it.
    out.flushBits();
    out.ub(hasAdd, 1).ub(hasMultiply, 1).ub(static_cast<uint32_t>(bits), 4);
    if (hasMultiply) {
        out.sb(cx.rMul, bits).sb(cx.gMul, bits).sb(cx.bMul, bits);
        if (withAlpha) out.sb(cx.aMul, bits);
    }
    if (hasAdd) {
        out.sb(cx.rAdd, bits).sb(cx.gAdd, bits).sb(cx.bAdd, bits);
        if (withAlpha) out.sb(cx.aAdd, bits);
    }
    out.flushBits();
}

}  // namespace

void writeRect(BitWriter& out, const Rect& rect, int bits) {
    // The width goes into a 5-bit field and applies to all four coordinates.
    if (bits < 0) bits = signedBitsFor({rect.xmin, rect.xmax, rect.ymin, rect.ymax});
    out.flushBits();
    out.ub(static_cast<uint32_t>(bits), 5);
    out.sb(rect.xmin, bits).sb(rect.xmax, bits).sb(rect.ymin, bits).sb(rect.ymax, bits);
    out.flushBits();
}

void writeCxform(BitWriter& out, const ColorTransform& transform) { writeTransform(out, transform, false); }

void writeCxformWithAlpha(BitWriter& out, const ColorTransform& transform) { writeTransform(out, transform, true); }

void writeRGB(BitWriter& out, uint8_t red, uint8_t green, uint8_t blue) { out.u8(red).u8(green).u8(blue); }

void writeRGBA(BitWriter& out, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    out.u8(red).u8(green).u8(blue).u8(alpha);
}

}  // namespace vexa::test
