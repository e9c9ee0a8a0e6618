/*
 * Gathers the text fields of an ID3 version 1 trailer and of an ID3 version 2.3 or 2.4 tag at the
 * data's start, all as UTF-8. Version 1 fields come first. Each wanted version 2 frame then adds
 * an entry under its four-letter id, preceded by one under a property name for the ids propertyFor
 * knows. Frames with refused flags or an unreadable encoding are passed over, but a frame running
 * past the tag or failing to inflate ends the version 2 reading, keeping the fields found so far.
 */
#include "sound/id3_reader.h"

#include <zlib.h>

#include <string_view>

namespace vexa {

namespace {

constexpr int32_t kVersion1Size = 128;
constexpr int32_t kHeaderSize = 10;

// Stops at the first zero byte; a byte from 0x80 up becomes two UTF-8 bytes, so 0xE9 gives C3 A9.
std::string latin1ToUtf8(const uint8_t* data, int32_t length) {
    std::string out;
    for (int32_t i = 0; i < length && data[i] != 0; ++i) {
        if (data[i] < 0x80) {
            out += static_cast<char>(data[i]);
        } else {
            out += static_cast<char>(0xC0 | (data[i] >> 6));
            out += static_cast<char>(0x80 | (data[i] & 0x3F));
        }
    }
    return out;
}

void appendCodePoint(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// UTF-16 up to a zero unit; *used is set to the bytes taken, the terminator included.
std::string utf16ToUtf8(const uint8_t* data, int32_t length, bool bigEndian, int32_t* used) {
    std::string out;
    int32_t i = 0;
    // A byte order mark overrides the bigEndian argument and is not part of the text.
    if (length >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF))) {
        bigEndian = data[0] == 0xFE;
        i = 2;
    }
    auto unit = [&](int32_t at) -> uint32_t {
        return bigEndian ? (data[at] << 8) | data[at + 1] : data[at] | (data[at + 1] << 8);
    };
    for (; i + 1 < length; i += 2) {
        uint32_t c = unit(i);
        if (c == 0) {
            i += 2;
            break;
        }
        // A high surrogate followed by a low one becomes one code point: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < length) {
            const uint32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        appendCodePoint(out, c);
    }
    if (used) *used = i > length ? length : i;
    return out;
}

// A text in the encoding; *used gets the bytes taken up to and with its terminator.
std::string decodeText(int encoding, const uint8_t* data, int32_t length, int32_t* used) {
    // Encoding 1 is UTF-16, little-endian unless a byte order mark says otherwise; 2 is big-endian
    // UTF-16; 3 is UTF-8 copied as it is; anything else is read as Latin-1.
    if (encoding == 1 || encoding == 2) return utf16ToUtf8(data, length, encoding == 2, used);
    int32_t end = 0;
    while (end < length && data[end] != 0) ++end;
    // The terminator counts in used only when it lies inside length.
    if (used) *used = end < length ? end + 1 : end;
    if (encoding == 3) return std::string(reinterpret_cast<const char*>(data), size_t(end));
    return latin1ToUtf8(data, end);
}

// Field text with its length cut and trailing blanks removed.
std::string version1Text(const uint8_t* data, int32_t length) {
    std::string text = latin1ToUtf8(data, length);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
}

void readVersion1(const uint8_t* data, int32_t length, std::vector<Id3Field>& out) {
    if (length < kVersion1Size) return;
    const uint8_t* tag = data + length - kVersion1Size;
    // The tag is the last 128 bytes: three letters, then title, artist and album of 30 bytes each
    // at 3, 33 and 63, a 4-byte year at 93, a comment at 97 and a genre byte at 127.
    if (tag[0] != 'T' || tag[1] != 'A' || tag[2] != 'G') return;
    out.push_back({"songname", version1Text(tag + 3, 30)});
    out.push_back({"artist", version1Text(tag + 33, 30)});
    out.push_back({"album", version1Text(tag + 63, 30)});
    out.push_back({"year", version1Text(tag + 93, 4)});
    // A zero at byte 125 makes byte 126 a track number and shortens the comment to 28 bytes.
    const bool hasTrack = tag[125] == 0;
    out.push_back({"comment", version1Text(tag + 97, hasTrack ? 28 : 30)});
    if (hasTrack) out.push_back({"track", std::to_string(tag[126])});
    out.push_back({"genre", std::to_string(tag[127])});
}

// Seven bits from each byte, the high bit ignored: 00 00 02 01 gives 2 << 7 | 1 = 257.
uint32_t synchsafe(const uint8_t* p) { return (p[0] & 0x7F) << 21 | (p[1] & 0x7F) << 14 | (p[2] & 0x7F) << 7 | (p[3] & 0x7F); }
uint32_t bigEndian32(const uint8_t* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

std::vector<uint8_t> removeUnsynchronisation(const uint8_t* data, int32_t length) {
    std::vector<uint8_t> out;
    out.reserve(size_t(length));
    for (int32_t i = 0; i < length; ++i) {
        out.push_back(data[i]);
        // A zero after 0xFF is dropped, so FF 00 E0 becomes FF E0.
        if (data[i] == 0xFF && i + 1 < length && data[i + 1] == 0) ++i;
    }
    return out;
}

const char* propertyFor(std::string_view id) {
    static constexpr std::pair<std::string_view, const char*> kNames[] = {
        {"TIT2", "songname"}, {"TPE1", "artist"}, {"TALB", "album"}, {"TYER", "year"},
        {"COMM", "comment"},  {"TRCK", "track"},  {"TCON", "genre"}};
    for (auto& [frame, name] : kNames) {
        if (frame == id) return name;
    }
    return nullptr;
}

// The text of one frame's content, or false when the frame is not read.
bool frameText(std::string_view id, const uint8_t* data, int32_t length, std::string& text) {
    const bool userDefined = id.substr(1) == "XXX";
    // URL frames other than the user-defined kind have no encoding byte; their whole content is
    // Latin-1 up to a zero.
    if (id[0] == 'W' && !userDefined) {
        text = latin1ToUtf8(data, length);
        return true;
    }
    if (length < 1 || data[0] > 3) return false;
    const int encoding = data[0];
    int32_t at = 1;
    // A comment's three bytes after the encoding byte are skipped before its description.
    if (id == "COMM") at += 3;
    if (id == "COMM" || userDefined) {
        // A description comes before the value.
        int32_t used = 0;
        // A comment shorter than its four leading bytes is not read.
        if (at > length) return false;
        decodeText(encoding, data + at, length - at, &used);
        at += used;
    }
    if (at > length) return false;
    text = decodeText(encoding, data + at, length - at, nullptr);
    return true;
}

void readVersion2(const uint8_t* data, int32_t length, std::vector<Id3Field>& out) {
    if (length < kHeaderSize || data[0] != 'I' || data[1] != 'D' || data[2] != '3') return;
    const int version = data[3];
    const uint8_t flags = data[5];
    // Only versions 3 and 4 are read, and only when no flag bit outside 0x80, 0x40 and 0x10 is
    // set.
    if ((version != 3 && version != 4) || (flags & 0x2F)) return;
    const int64_t tagLength = int64_t{synchsafe(data + 6)} + kHeaderSize;
    if (tagLength > length) return;
    const bool tagUnsync = flags & 0x80;
    std::vector<uint8_t> body(data + kHeaderSize, data + tagLength);
    // Version 3 unsynchronises the whole tag; version 4 marks it on each frame.
    if (tagUnsync && version == 3) body = removeUnsynchronisation(body.data(), int32_t(body.size()));
    int64_t at = 0;
    const int64_t end = int64_t(body.size());
    if (flags & 0x40) {
        if (end < 4) return;
        // Version 4 counts the extended header's own size bytes in its size and version 3 does
        // not, hence the 4 added.
        const uint32_t size = version == 4 ? synchsafe(body.data()) : bigEndian32(body.data()) + 4;
        at += size;
    }
    // Reading stops at padding, a zero where an id would start, or when fewer than 10 bytes remain
    // for a frame header.
    while (at + kHeaderSize <= end && body[size_t(at)] != 0) {
        const uint8_t* frame = body.data() + at;
        const std::string id(reinterpret_cast<const char*>(frame), 4);
        const int64_t size = version == 4 ? synchsafe(frame + 4) : bigEndian32(frame + 4);
        const uint8_t formatFlags = frame[9];
        // at moves past the frame before its flags are checked, so each continue below steps to
        // the next frame.
        at += kHeaderSize + size;
        if (at > end) return;
        const uint8_t* content = frame + kHeaderSize;
        int32_t contentLength = static_cast<int32_t>(size);
        bool compressed = false;
        bool unsync = false;
        int64_t declared = -1;
        if (version == 4) {
            if (formatFlags & 0xB4) continue;  // unknown flags or encrypted
            // A group byte comes first; with 0x01 four synchsafe bytes follow, giving the size
            // once inflated.
            if (formatFlags & 0x40) content += 1, contentLength -= 1;
            if (formatFlags & 0x01) {
                if (contentLength < 4) continue;
                declared = synchsafe(content);
                content += 4, contentLength -= 4;
            }
            compressed = formatFlags & 0x08;
            unsync = (formatFlags & 0x02) || tagUnsync;
        } else {
            if (formatFlags & 0x5F) continue;  // unknown flags or encrypted
            // 0x80 marks compression, with a 4-byte big-endian inflated size before the data; 0x20
            // adds a group byte after it.
            if (formatFlags & 0x80) {
                if (contentLength < 4) continue;
                declared = bigEndian32(content);
                content += 4, contentLength -= 4;
                compressed = true;
            }
            if (formatFlags & 0x20) content += 1, contentLength -= 1;
        }
        if (contentLength < 0) return;
        // Only text frames, URL frames, comments and ids ending in XXX are read.
        const bool wanted = id[0] == 'T' || id[0] == 'W' || id == "COMM" || id.substr(1) == "XXX";
        if (!wanted) continue;
        std::vector<uint8_t> bytes(content, content + contentLength);
        if (unsync) bytes = removeUnsynchronisation(bytes.data(), int32_t(bytes.size()));
        if (compressed) {
            // The declared size is the only bound on what inflating may write.
            if (declared < 0 || declared > (int64_t{1} << 24)) return;
            // The output buffer is the declared size, and inflating must fill it exactly or
            // reading stops.
            std::vector<uint8_t> inflated(static_cast<size_t>(declared));
            uLongf inflatedLength = static_cast<uLongf>(declared);
            if (uncompress(inflated.data(), &inflatedLength, bytes.data(), bytes.size()) != Z_OK ||
                int64_t(inflatedLength) != declared) {
                return;
            }
            bytes = std::move(inflated);
        }
        std::string text;
        if (!frameText(id, bytes.data(), int32_t(bytes.size()), text)) continue;
        if (const char* name = propertyFor(id)) out.push_back({name, text});
        out.push_back({id, text});
    }
}

}  // namespace

std::vector<Id3Field> readId3(const uint8_t* data, int32_t length) {
    std::vector<Id3Field> fields;
    // Null data or a length of zero or less gives no fields.
    if (!data || length <= 0) return fields;
    readVersion1(data, length, fields);
    readVersion2(data, length, fields);
    return fields;
}

}  // namespace vexa
