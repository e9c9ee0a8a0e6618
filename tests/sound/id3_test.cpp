// ID3 tags: version 1 with and without a track, version 2.3 with a compressed frame
// and version 2.4 with UTF-16 and unsynchronised frames, and tags that lie about sizes.
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

#include "sound/id3_reader.h"
#include "support/bit_writer.h"

namespace vexa {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Runs readId3 over the whole buffer and turns each Id3Field into a key and text pair, so one
// EXPECT_EQ checks both the order and the content of the fields.
Fields fieldsOf(const std::vector<uint8_t>& data) {
    Fields out;
    for (const Id3Field& field : readId3(data.data(), int32_t(data.size()))) out.emplace_back(field.key, field.text);
    return out;
}

// Appends the raw characters of text without a terminating zero. Frame ids and bodies rely on
// this.
void put(std::vector<uint8_t>& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

// Puts 200 filler bytes before a 128-byte tag at the very end. Fields sit at fixed offsets: title
// at 3, artist at 33, album at 63, year at 93, comment at 97 and genre at 127. The rest stays
// zero, and the test expects the reader to drop trailing spaces and zeros, so "Song  " reads as
// "Song".
std::vector<uint8_t> version1(bool withTrack) {
    std::vector<uint8_t> data(200, 0xAA);  // stands for MP3 frames
    std::vector<uint8_t> tag(128, 0);
    auto field = [&](int at, const std::string& text) { std::copy(text.begin(), text.end(), tag.begin() + at); };
    field(0, "TAG");
    field(3, "Song  ");
    field(33, "Artist");
    field(63, "Album");
    field(93, "1999");
    field(97, std::string(30, 'c'));
    // A zero at 125 followed by a byte at 126 marks a track, which shortens the comment to 28
    // bytes. Without it, the 30 'c's fill 97 to 126, so byte 125 is 'c' and there is no track
    // field.
    if (withTrack) tag[125] = 0, tag[126] = 7;
    tag[127] = 12;
    data.insert(data.end(), tag.begin(), tag.end());
    return data;
}

TEST(Id3Reader, VersionOneGivesATrackOnlyWhenByte125IsZero) {
    const Fields withTrack = {{"songname", "Song"}, {"artist", "Artist"}, {"album", "Album"}, {"year", "1999"},
                              {"comment", std::string(28, 'c')},  {"track", "7"},          {"genre", "12"}};
    EXPECT_EQ(fieldsOf(version1(true)), withTrack);
    const Fields without = {{"songname", "Song"}, {"artist", "Artist"}, {"album", "Album"}, {"year", "1999"},
                            {"comment", std::string(30, 'c')},  {"genre", "12"}};
    EXPECT_EQ(fieldsOf(version1(false)), without);
}

// A frame header of version 3 (plain sizes) or 4 (synchsafe sizes).
std::vector<uint8_t> frame(int version, const std::string& id, const std::vector<uint8_t>& body, uint8_t flags = 0) {
    std::vector<uint8_t> out;
    put(out, id);
    const uint32_t size = uint32_t(body.size());
    // Synchsafe size: 7 bits per byte, with the top bit always clear. For example, 200 is written
    // as 00 00 01 48, since 200 = 1 * 128 + 72.
    if (version == 4) {
        for (int shift : {21, 14, 7, 0}) out.push_back(uint8_t((size >> shift) & 0x7F));
    } else {
        for (int shift : {24, 16, 8, 0}) out.push_back(uint8_t(size >> shift));
    }
    // The first flag byte is always zero, and the second takes the format flags. In version 3,
    // 0x80 is compressed and 0x40 is encrypted. In version 4, 0x02 is unsynchronised.
    out.push_back(0);
    out.push_back(flags);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// The header's synchsafe size counts the frames plus extraSize, so a tag can claim more bytes than
// it holds. The 50 trailing bytes keep data after the tag.
std::vector<uint8_t> tag(int version, const std::vector<uint8_t>& frames, uint8_t flags = 0, int extraSize = 0) {
    std::vector<uint8_t> out;
    put(out, "ID3");
    out.push_back(uint8_t(version));
    out.push_back(0);
    out.push_back(flags);
    const uint32_t size = uint32_t(frames.size()) + extraSize;
    for (int shift : {21, 14, 7, 0}) out.push_back(uint8_t((size >> shift) & 0x7F));
    out.insert(out.end(), frames.begin(), frames.end());
    out.insert(out.end(), 50, 0xAA);  // MP3 frames follow
    return out;
}

// A text frame body starts with its encoding byte. The tests use 0 to 3 and treat 4 as invalid.
std::vector<uint8_t> text(uint8_t encoding, const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> out{encoding};
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

std::vector<uint8_t> bytesOf(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(Id3Reader, VersionThreeReadsTextUrlCommentAndCompressedFrames) {
    std::vector<uint8_t> frames;
    auto add = [&](const std::vector<uint8_t>& f) { frames.insert(frames.end(), f.begin(), f.end()); };
    add(frame(3, "TIT2", text(0, bytesOf("Caf\xE9"))));
    add(frame(3, "WOAR", bytesOf("http://a")));
    std::vector<uint8_t> comment = text(0, bytesOf("engdesc"));
    comment.push_back(0);
    put(comment, "Nice");
    add(frame(3, "COMM", comment));
    add(frame(3, "PRIV", bytesOf("skipped")));
    // Encoding 4 is out of range, so this frame gives no field, like the PRIV frame above it.
    add(frame(3, "TPE1", text(4, bytesOf("bad encoding"))));
    // Compressed: a 4-byte decompressed size, then the zlib stream.
    const std::vector<uint8_t> plain = text(3, bytesOf("Packed artist"));
    std::vector<uint8_t> packed(compressBound(plain.size()));
    uLongf packedLength = packed.size();
    compress(packed.data(), &packedLength, plain.data(), plain.size());
    // The four-byte big-endian decompressed size comes before the zlib stream. The plain body is 1
    // encoding byte plus 13 characters, which is 14 and fits in the low byte.
    std::vector<uint8_t> body{0, 0, 0, uint8_t(plain.size())};
    body.insert(body.end(), packed.begin(), packed.begin() + packedLength);
    add(frame(3, "TALB", body, 0x80));
    add(frame(3, "TYER", text(0, bytesOf("2001")), 0x40));  // encrypted: skipped
    // Each known frame gives a named key before its raw id: TIT2 gives songname, COMM gives
    // comment and TALB gives album. Latin-1 0xE9 comes out as UTF-8 C3 A9. WOAR has no named key.
    const Fields expected = {{"songname", "Caf\xC3\xA9"}, {"TIT2", "Caf\xC3\xA9"}, {"WOAR", "http://a"},
                             {"comment", "Nice"},          {"COMM", "Nice"},        {"album", "Packed artist"},
                             {"TALB", "Packed artist"}};
    EXPECT_EQ(fieldsOf(tag(3, frames)), expected);
    // A compressed frame whose declared size is wrong ends the reading.
    std::vector<uint8_t> wrong = frame(3, "TALB", body, 0x80);
    // The 10-byte frame header puts the body at offset 10, so byte 13 is the low byte of the
    // decompressed size. Changing 14 to 15 makes the size check fail, and the TPE1 frame after it
    // is never read.
    wrong[13] += 1;
    std::vector<uint8_t> bad = frame(3, "TIT2", text(0, bytesOf("A")));
    bad.insert(bad.end(), wrong.begin(), wrong.end());
    const std::vector<uint8_t> after = frame(3, "TPE1", text(0, bytesOf("B")));
    bad.insert(bad.end(), after.begin(), after.end());
    const Fields cut = {{"songname", "A"}, {"TIT2", "A"}};
    EXPECT_EQ(fieldsOf(tag(3, bad)), cut);
}

TEST(Id3Reader, VersionFourReadsUtf16UnsynchronisedAndUserFrames) {
    std::vector<uint8_t> frames;
    auto add = [&](const std::vector<uint8_t>& f) { frames.insert(frames.end(), f.begin(), f.end()); };
    add(frame(4, "TIT2", text(1, {0xFF, 0xFE, 'H', 0, 'i', 0, 0xAC, 0x20})));  // "Hi€", little-endian
    add(frame(4, "TPE1", text(2, {0x00, 'Z', 0xD8, 0x3D, 0xDE, 0x00})));      // "Z😀", big-endian
    // Unsynchronised: FF 00 stands for FF.
    add(frame(4, "TCON", text(0, {'a', 0xFF, 0x00, 'b'}), 0x02));
    std::vector<uint8_t> user = text(3, bytesOf("key"));
    user.push_back(0);
    put(user, "value");
    add(frame(4, "TXXX", user));
    add(frame(4, "TRCK", text(0, bytesOf("3")), 0x10));  // an unknown flag: skipped
    const Fields expected = {{"songname", "Hi\xE2\x82\xAC"}, {"TIT2", "Hi\xE2\x82\xAC"}, {"artist", "Z\xF0\x9F\x98\x80"},
                             {"TPE1", "Z\xF0\x9F\x98\x80"},   {"genre", "a\xC3\xBF" "b"},   {"TCON", "a\xC3\xBF" "b"},
                             {"TXXX", "value"}};
    EXPECT_EQ(fieldsOf(tag(4, frames)), expected);
}

TEST(Id3Reader, MalformedOrIncompleteTagsGiveNothing) {
    const std::vector<uint8_t> frames = frame(4, "TIT2", text(0, bytesOf("x")));
    // Only major versions 3 and 4 are read.
    EXPECT_TRUE(fieldsOf(tag(2, frames)).empty());                 // version 2
    EXPECT_TRUE(fieldsOf(tag(4, frames, 0x20)).empty());           // a refused flag
    // Even with the 50 trailing bytes, 1000 extra bytes lie past the data.
    EXPECT_TRUE(fieldsOf(tag(4, frames, 0, 1000)).empty());        // longer than the data
    std::vector<uint8_t> lying = frame(4, "TIT2", text(0, bytesOf("x")));
    // Byte 7 is the low byte of the frame's synchsafe size. 127 is far beyond the tag's body, so
    // the whole tag gives nothing.
    lying[7] = 0x7F;  // a frame size past the tag
    EXPECT_TRUE(fieldsOf(tag(4, lying)).empty());
    EXPECT_TRUE(fieldsOf({'I', 'D', '3'}).empty());
}

}  // namespace
}  // namespace vexa
