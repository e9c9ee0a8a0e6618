/*
 * Serializes an EditTextDef into a tagEditText body: each optional part that is set adds its
 * presence bit to the caller's flags, and the parts are then written in the tag's fixed order.
 */
#include "support/edit_text_writer.h"

#include "support/bit_writer.h"
#include "support/record_writer.h"

namespace vexa::test {

std::vector<uint8_t> editTextBody(const EditTextDef& field) {
    BitWriter out;
    uint16_t flags = field.flags;
    if (field.fontId) flags |= 0x0001;
    if (field.maxLength) flags |= 0x0002;
    if (field.color) flags |= 0x0004;
    if (field.text) flags |= 0x0080;
    if (field.layout) flags |= 0x2000;
    out.u16(field.id);
    writeRect(out, field.bounds);
    out.u16(flags);
    if (field.fontId) out.u16(*field.fontId).u16(field.height);
    if (field.color) {
        const PackedRGBA c = *field.color;
        // The color is written red, green, blue, alpha, with alpha cut to a byte.
        writeRGBA(out, redOf(c), greenOf(c), blueOf(c), static_cast<uint8_t>(alphaOf(c)));
    }
    if (field.maxLength) out.u16(*field.maxLength);
    if (field.layout) {
        out.u8(field.align).u16(field.leftMargin).u16(field.rightMargin).u16(field.indent);
        // Leading is signed and is written as its 16-bit two's-complement pattern.
        out.u16(static_cast<uint16_t>(field.leading));
    }
    // The variable name is always written as a zero-terminated string, even when it is empty.
    out.string(field.variable);
    if (field.text) out.string(*field.text);
    return out.take();
}

}  // namespace vexa::test
