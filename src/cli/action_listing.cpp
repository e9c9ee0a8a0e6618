/*
 * Lists every action block of a parsed movie as text: frame actions, sprite init actions, clip
 * event handlers in PlaceObject2 and the actions of both button kinds. describeActions walks the
 * tags and hands each relevant one to Lister. Lister locates the action bytes inside the tag body
 * and passes them to the disassembler under a header line naming the tag start and the block kind.
 * Each body is read through a reader clipped to the tag, so a malformed tag yields zeros or stops
 * within it.
 */
#include "cli/action_listing.h"

#include <cstdio>

#include "base/byte_string.h"
#include "host/movie_info.h"
#include "movie/display_object.h"
#include "movie/movie_stream.h"
#include "movie/tag_codes.h"
#include "base/tag_reader.h"
#include "movie/clip_action_records.h"
#include "script/action_text/action_disassembler.h"

namespace vexa {
namespace {

std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
}

// The body of the tag being visited, as a reader that cannot pass its end.
TagReader tagBody(const TagReader& walk) {
    // The copy keeps pos at the body start. Clipping size and limit to tagEnd makes overruns read
    // zeros and makes limited strings stop at the tag end.
    TagReader body = walk;
    body.size = walk.tagEnd;
    body.limit = walk.tagEnd;
    return body;
}

struct Lister {
    const MovieStream& stream;
    ByteString& out;

    // The header line (unless kind is null: the caller wrote it), then the disassembly.
    void block(int32_t tagStart, const char* kind, int32_t detail, int32_t from, int32_t to) {
        if (kind) {
            out.format("actions at %d: %s", tagStart, kind);
            if (detail >= 0) out.format(" %d", detail);
            out.append("\n");
        }
        // An empty range, or one beyond the bytes received so far, prints only the header.
        if (from < 0 || to <= from || to > stream.received) return;
        std::string text = disassembleActions(stream.buffer() + from, static_cast<size_t>(to - from));
        out.append(text);
        // Each block ends in a newline so the next header starts its own line.
        if (!text.empty() && text.back() != '\n') out.append("\n");
    }

    void place2(const TagReader& walk) {
        TagReader body = tagBody(walk);
        uint8_t flags = body.readU8();
        if (!(flags & kPlaceHasClipActions)) return;
        // The depth is always present; the optional fields follow in flag order and are read only
        // to reach the clip actions.
        body.readU16();
        if (flags & kPlaceHasCharacter) body.readU16();
        if (flags & kPlaceHasMatrix) body.readMatrix();
        if (flags & kPlaceHasColorTransform) body.readCxformWithAlpha();
        if (flags & kPlaceHasRatio) body.readU16();
        if (flags & kPlaceHasName) body.stringInPlaceLimited();
        if (flags & kPlaceHasClipDepth) body.readU16();
        // If the skipped fields ran past the tag, no record can start inside it.
        if (body.pos < 0 || body.pos >= walk.tagEnd) return;
        const uint8_t* start = stream.buffer();
        ClipActionCursor records = clipActionRecords(start + body.pos, walk.tagEnd - body.pos, stream.version);
        ClipActionRecord record;
        while (nextClipActionRecord(records, record)) {
            // record.code points into the buffer, so the difference is its offset within the movie
            // bytes.
            int32_t from = static_cast<int32_t>(record.code - start);
            out.format("actions at %d: clip event mask %s", walk.tagStart, hex(record.mask));
            if (record.mask & kClipEventKeyPress) out.format(" key %d", record.keyCode);
            out.append("\n");
            block(-1, nullptr, -1, from, from + static_cast<int32_t>(record.length));
        }
    }

    void button2(const TagReader& walk) {
        TagReader body = tagBody(walk);
        body.readU16();  // id
        body.readU8();   // track as menu
        int32_t field = body.pos;
        int32_t offset = body.readU16();
        if (offset == 0) return;
        // The action offset counts from its own field: a field at 10 with offset 20 puts the first
        // record at 30.
        int32_t at = field + offset;
        // Each record holds a 2-byte size to the next record, 2-byte conditions, then actions. The
        // at > field test also stops on positions that went backwards.
        while (at > field && at + 4 <= walk.tagEnd) {
            TagReader record = tagBody(walk);
            record.pos = at;
            int32_t size = record.readU16();
            int32_t conditions = record.readU16();
            int32_t end = size ? at + size : walk.tagEnd;
            // A size of 0 marks the last record, whose actions run to the tag end; a size too
            // short or reaching past the tag is clamped the same way.
            if (end > walk.tagEnd || end < at + 4) end = walk.tagEnd;
            out.format("actions at %d: button conditions %s\n", walk.tagStart, hex(conditions));
            block(-1, nullptr, -1, at + 4, end);
            if (!size) break;
            // For example, a record of size 12 at 30 has actions from 34 to 42, and the next
            // record starts at 42.
            at += size;
        }
    }

    void button(const TagReader& walk) {
        TagReader body = tagBody(walk);
        body.readU16();  // id
        // Button records until a zero flags byte: flags, id, layer, matrix.
        while (body.pos < walk.tagEnd) {
            uint8_t flags = body.readU8();
            if (flags == 0) break;
            body.readU16();
            body.readU16();
            body.readMatrix();
        }
        // Whatever follows the zero flags byte is the release action block.
        if (body.pos < walk.tagEnd) {
            out.format("actions at %d: button release\n", walk.tagStart);
            block(-1, nullptr, -1, body.pos, walk.tagEnd);
        }
    }
};

}  // namespace

std::string describeActions(const MovieStream& stream) {
    ByteString out;
    // Without a parsed header or a buffer, the listing is empty.
    if (!stream.headerParsed || !stream.buffer()) return {};
    Lister lister{stream, out};
    walkTags(stream, nullptr, [&lister](int32_t code, const TagReader& walk) {
        switch (code) {
        case tagDoAction:
            lister.block(walk.tagStart, "frame actions", -1, walk.pos, walk.tagEnd);
            break;
        case tagInitAction:
            // The tag needs the 2-byte sprite id before its actions.
            if (walk.tagEnd - walk.pos >= 2) {
                TagReader body = tagBody(walk);
                lister.block(walk.tagStart, "init actions of sprite", body.readU16(), walk.pos + 2, walk.tagEnd);
            }
            break;
        case tagPlace2:
            lister.place2(walk);
            break;
        case tagButton:
            lister.button(walk);
            break;
        case tagButton2:
            lister.button2(walk);
            break;
        default:
            break;
        }
    });
    return out.str();
}

}  // namespace vexa
