/*
 * Produces the text of vexa info from a MovieStream. walkTags steps through every arrived tag,
 * keeping a stack of sprite body ends so it can enter nested sprites and return to the enclosing
 * list. For each tag it calls a visitor and may write a listing line. describeMovie writes the
 * header lines, builds a FontSummary, which makes its own walk, and then appends a font line after
 * each font definition tag.
 */
#include "host/movie_info.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "base/byte_string.h"
#include "host/font_summary.h"
#include "movie/movie_stream.h"
#include "movie/tag_codes.h"
#include "base/tag_reader.h"

namespace vexa {

namespace {

// Sprite bodies nested deeper than this are listed as one line, not opened.
constexpr size_t kDeepestListedSprite = 8;

void appendIndent(ByteString& out, size_t depth) {
    for (size_t i = 0; i < depth; ++i) out.append("  ");
}

}  // namespace

void walkTags(const MovieStream& stream, ByteString* listing, const TagVisitor& visit) {
    ByteString unused;
    ByteString& out = listing ? *listing : unused;
    TagReader walk = stream.readerAt(stream.firstTagPos);
    std::vector<int32_t> spriteEnds;  // ends of the sprite bodies being listed, innermost last
    for (;;) {
        // The current limit is the end of the innermost open sprite, or else the whole movie's
        // length.
        int32_t end = spriteEnds.empty() ? stream.totalLength : spriteEnds.back();
        // Once a sprite's end is reached, the walk resumes in the enclosing list at that end.
        if (!spriteEnds.empty() && walk.pos >= end) {
            walk.pos = end;
            spriteEnds.pop_back();
            continue;
        }
        walk.limit = end;
        // Headers are read only up to the bytes received, so a partly arrived tag reports
        // kTagNotYet.
        int32_t code = walk.nextTagHeader(std::min(stream.received, end));
        if (code == kTagNotYet) {
            // Inside a sprite that has fully arrived: stray bytes before its end.
            if (spriteEnds.empty() || end > stream.received) return;
            walk.pos = end;
            spriteEnds.pop_back();
            continue;
        }
        if (listing) appendIndent(out, spriteEnds.size());
        // kTagEnd marks a header that cannot be read. At top level it ends the walk; inside a
        // sprite it skips to the sprite's end.
        if (code == kTagEnd) {
            if (listing) out.format("corrupt tag header at offset %d\n", walk.pos);
            if (spriteEnds.empty()) return;
            walk.pos = end;
            spriteEnds.pop_back();
            continue;
        }
        int32_t bodyLength = walk.tagEnd - walk.pos;
        if (listing) out.format("%d %d %s %d\n", walk.tagStart, code, tagName(code), bodyLength);
        if (visit) visit(code, walk);
        // A sprite body shorter than 4 bytes, or one deeper than kDeepestListedSprite, is passed
        // over as a single tag.
        if (code == tagSprite && bodyLength >= 4 && spriteEnds.size() < kDeepestListedSprite) {
            spriteEnds.push_back(walk.tagEnd);
            walk.pos += 4;  // sprite id and frame count
            continue;
        }
        // The end tag closes the current list: the whole walk at top level, otherwise only the
        // sprite.
        if (code == tagEnd) {
            if (spriteEnds.empty()) return;
            walk.pos = end;
            spriteEnds.pop_back();
            continue;
        }
        walk.pos = walk.tagEnd;
    }
}

std::string movieReadProblem(const MovieStream& stream) {
    // Checks run in order: too few header bytes, then memory, then the signature and length that
    // made the header bad.
    if (stream.headerCount < kMovieHeaderSize)
        return formatText("too short for a movie header (%d bytes)", stream.headerCount);
    if (stream.status == kMovieOutOfMemory) return "not enough memory for the movie";
    if (stream.status == kMovieBadHeader) {
        std::string_view signature(reinterpret_cast<const char*>(stream.headerBytes), 3);
        if (signature != "KVX" && signature != "ZVX") return "not a VXB movie (wrong signature)";
        uint32_t length = stream.declaredLength();
        if (length < kMovieHeaderSize) return formatText("total length %d is below 8", length);
        return formatText("total length %d is too large", static_cast<long long>(length));
    }
    return {};
}

std::string formatFrameRate(uint16_t eightEight) {
    // This rounds to hundredths. For example 0x1880 (6272) gives (627200 + 128) >> 8 = 2450,
    // printed as 24.5; 0x0C00 gives 1200, printed as 12.
    int32_t hundredths = (int32_t{eightEight} * 100 + 128) >> 8;
    int32_t whole = hundredths / 100, fraction = hundredths % 100;
    if (fraction == 0) return formatText("%d", whole);
    if (fraction % 10 == 0) return formatText("%d.%d", whole, fraction / 10);
    return formatText("%d.%2", whole, fraction);
}

std::string describeMovie(const MovieStream& stream) {
    ByteString out;
    std::string_view signature(reinterpret_cast<const char*>(stream.headerBytes), 3);
    out.format("signature: %s\nversion: %d\nlength: %d\n", signature, stream.version, stream.totalLength);
    if (stream.headerParsed) {
        out.format("frame-size: %dx%d\n", stream.widthPixels(), stream.heightPixels());
        out.format("frame-rate: %s\n", formatFrameRate(static_cast<uint16_t>(stream.frameRate >> 8)));
        out.format("frames: %d\n", stream.frameCount);
        // FontSummary completes its own walk before the listing walk, so lineFor can answer for
        // each font tag as it is listed.
        FontSummary fonts(stream);
        walkTags(stream, &out, [&](int32_t code, const TagReader& walk) {
            if (code == tagFont || code == tagFont2) out.append(fonts.lineFor(walk.tagStart));
        });
    } else if (stream.complete()) {
        out.format("corrupt header: frame size, rate and count do not fit in %d bytes\n", stream.totalLength);
    }
    if (!stream.complete()) out.format("incomplete: %d of %d bytes\n", stream.received, stream.totalLength);
    return out.str();
}

}  // namespace vexa
