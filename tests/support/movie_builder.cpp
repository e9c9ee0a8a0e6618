/*
 * Frames tags and assembles complete movie images. appendTagHeader and tagBytes produce framed
 * tags. TagList appends them while counting showFrame tags and noting whether an end tag was
 * added. MovieBuilder extends TagList by putting the frame rect, rate and count in front and the
 * 8-byte file header before that, and it can deflate everything after the header. sprite() and
 * build() rely on the counts kept in tag(), which means bytes added through raw() are neither
 * counted nor checked for an end tag.
 */
#include "support/movie_builder.h"

#include <zlib.h>

#include "support/record_writer.h"

namespace vexa::test {

void appendTagHeader(std::vector<uint8_t>& out, int code, uint32_t length, TagForm form) {
    // The short form keeps the length in the low 6 bits, and 0x3F there means a u32 length
    // follows, so any length of 63 or more forces the long form. For example, code 9 with length 3
    // gives (9<<6)|3 = 0x243, written as 0x43 then 0x02.
    bool longForm = form == TagForm::Long || length >= 0x3F;
    uint32_t codeAndLength = (static_cast<uint32_t>(code) << 6) | (longForm ? 0x3F : length);
    out.push_back(static_cast<uint8_t>(codeAndLength));
    out.push_back(static_cast<uint8_t>(codeAndLength >> 8));
    if (longForm) {
        // In the long form, the length follows as four bytes, low byte first.
        for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(length >> shift));
    }
}

std::vector<uint8_t> tagBytes(int code, const std::vector<uint8_t>& body, TagForm form) {
    std::vector<uint8_t> out;
    appendTagHeader(out, code, static_cast<uint32_t>(body.size()), form);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

TagList& TagList::tag(int code, const std::vector<uint8_t>& body, TagForm form) {
    std::vector<uint8_t> framed = tagBytes(code, body, form);
    bytes_.insert(bytes_.end(), framed.begin(), framed.end());
    // Only frames and end tags framed here are tracked.
    if (code == kTagShowFrameCode) frames_++;
    if (code == kTagEndCode) ended_ = true;
    return *this;
}

TagList& TagList::raw(const std::vector<uint8_t>& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

TagList& TagList::showFrame() { return tag(kTagShowFrameCode); }

TagList& TagList::end() { return tag(kTagEndCode); }

TagList& TagList::backgroundColor(uint8_t red, uint8_t green, uint8_t blue) {
    BitWriter body;
    writeRGB(body, red, green, blue);
    return tag(kTagBackgroundColorCode, body);
}

TagList& TagList::sprite(uint16_t id, const TagList& tags) {
    BitWriter body;
    body.u16(id).u16(static_cast<uint32_t>(tags.frames())).bytes(tags.bytes());
    // A zero u16 is an end tag whose code and length are both 0.
    if (!tags.ended()) body.u16(0);
    return tag(kTagSpriteCode, body);
}

std::vector<uint8_t> movieHeader(const char signature[3], int version, uint32_t totalLength) {
    BitWriter out;
    out.u8(static_cast<uint8_t>(signature[0])).u8(static_cast<uint8_t>(signature[1])).u8(static_cast<uint8_t>(signature[2]));
    out.u8(static_cast<uint32_t>(version)).u32(totalLength);
    return out.data();
}

std::vector<uint8_t> compressMovie(const std::vector<uint8_t>& image, int level) {
    // An image shorter than the header is returned unchanged.
    if (image.size() < 8) return image;
    // compressBound gives the worst-case size. compress2 then replaces room with the real size,
    // and resize trims the vector to it.
    uLongf room = compressBound(static_cast<uLong>(image.size() - 8));
    std::vector<uint8_t> out(8 + room);
    out[0] = 'Z';
    // The first byte becomes 'Z', and the other seven header bytes (signature tail, version and
    // the uncompressed total length) are copied unchanged.
    for (size_t i = 1; i < 8; ++i) out[i] = image[i];
    // If zlib fails, an empty vector is returned.
    if (compress2(out.data() + 8, &room, image.data() + 8, static_cast<uLong>(image.size() - 8), level) != Z_OK) return {};
    out.resize(8 + room);
    return out;
}

MovieBuilder& MovieBuilder::frameSize(int32_t widthPixels, int32_t heightPixels) {
    // 20 twips per pixel, so 550 pixels becomes 11000.
    return frameRect(Rect{0, widthPixels * 20, 0, heightPixels * 20});
}

MovieBuilder& MovieBuilder::frameRect(const Rect& twips, int bits) {
    frameRect_ = twips;
    rectBits_ = bits;
    return *this;
}

MovieBuilder& MovieBuilder::frameRate(uint16_t eightEight) {
    frameRate_ = eightEight;
    return *this;
}

MovieBuilder& MovieBuilder::frameCount(int count) {
    frameCount_ = count;
    return *this;
}

MovieBuilder& MovieBuilder::withoutEndTag() {
    addEndTag_ = false;
    return *this;
}

std::vector<uint8_t> MovieBuilder::build(bool compressed) const {
    BitWriter rest;
    writeRect(rest, frameRect_, rectBits_);
    // A negative frameCount_ means the count of showFrame tags is used.
    rest.u16(frameRate_).u16(static_cast<uint32_t>(frameCount_ >= 0 ? frameCount_ : frames()));
    rest.bytes(bytes());
    // The closing end tag is added unless it was disabled or one is already present.
    if (addEndTag_ && !ended()) rest.u16(0);
    std::vector<uint8_t> body = rest.data();
    // The total length counts the 8 header bytes plus the body, before any compression.
    std::vector<uint8_t> image = movieHeader("KVX", version_, static_cast<uint32_t>(8 + body.size()));
    image.insert(image.end(), body.begin(), body.end());
    return compressed ? compressMovie(image) : image;
}

}  // namespace vexa::test
