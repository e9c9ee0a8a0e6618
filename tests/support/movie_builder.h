// Builds VXB movies for tests: tag framing in short and long form, tag lists with
// frames and sprites, the movie header, and compression. Later suites add builders for
// shapes, buttons, fonts, sounds and action blocks on top of TagList::tag.
//
//   MovieBuilder movie(6);
//   movie.frameSize(550, 400);
//   movie.backgroundColor(255, 255, 255);
//   movie.tag(tagCode, body);
//   movie.showFrame();
//   std::vector<uint8_t> bytes = movie.build(/*compressed=*/true);
#pragma once

#include <cstdint>
#include <vector>

#include "base/geometry_types.h"
#include "support/bit_writer.h"

namespace vexa::test {

// Tag codes the builder writes itself.
constexpr int kTagEndCode = 0;
constexpr int kTagShowFrameCode = 1;
constexpr int kTagBackgroundColorCode = 9;
constexpr int kTagSpriteCode = 39;

enum class TagForm {
    Automatic,  // short when the body is below 63 bytes
    Long,       // always the u32 length
};

// Appends a tag header for a body of length bytes.
void appendTagHeader(std::vector<uint8_t>& out, int code, uint32_t length, TagForm form = TagForm::Automatic);
// The header and body of one tag.
std::vector<uint8_t> tagBytes(int code, const std::vector<uint8_t>& body, TagForm form = TagForm::Automatic);

// A sequence of tags: a movie's main tag list or a sprite's.
class TagList {
public:
    TagList& tag(int code, const std::vector<uint8_t>& body = {}, TagForm form = TagForm::Automatic);
    TagList& tag(int code, const BitWriter& body, TagForm form = TagForm::Automatic) {
        return tag(code, body.data(), form);
    }
    // Bytes as they are, e.g. a deliberately broken tag header.
    TagList& raw(const std::vector<uint8_t>& bytes);
    TagList& showFrame();
    TagList& end();
    TagList& backgroundColor(uint8_t red, uint8_t green, uint8_t blue);
    // A tagSprite: id, the sprite's frame count (its showFrame tags), then its tags
    // (with an end tag added when they have none).
    TagList& sprite(uint16_t id, const TagList& tags);

    int frames() const { return frames_; }
    bool ended() const { return ended_; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    int frames_ = 0;
    bool ended_ = false;
};

// The 8-byte file header: signature, version, total length.
std::vector<uint8_t> movieHeader(const char signature[3], int version, uint32_t totalLength);
// The compressed form of an uncompressed movie image: "ZVX", same version and total
// length, everything after the 8 header bytes as one zlib stream.
std::vector<uint8_t> compressMovie(const std::vector<uint8_t>& image, int level = 6);

class MovieBuilder : public TagList {
public:
    explicit MovieBuilder(int version = 6) : version_(version) {}

    // A frame RECT from 0,0 in twips of this many pixels.
    MovieBuilder& frameSize(int32_t widthPixels, int32_t heightPixels);
    // bits < 0: the smallest field width.
    MovieBuilder& frameRect(const Rect& twips, int bits = -1);
    // 8.8 fixed point: 12 frames per second is 12 << 8.
    MovieBuilder& frameRate(uint16_t eightEight);
    // The header's frame count; by default the number of showFrame tags.
    MovieBuilder& frameCount(int count);
    // Leaves the tag list without a closing end tag.
    MovieBuilder& withoutEndTag();

    // The whole file. The header's total length is the uncompressed length.
    std::vector<uint8_t> build(bool compressed = false) const;

private:
    int version_;
    Rect frameRect_{0, 550 * 20, 0, 400 * 20};
    int rectBits_ = -1;
    uint16_t frameRate_ = 12 << 8;
    int frameCount_ = -1;
    bool addEndTag_ = true;
};

}  // namespace vexa::test
