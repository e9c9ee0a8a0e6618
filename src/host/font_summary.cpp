/*
 * Collects the font definitions of the main tag list into CharacterDef records keyed by font id,
 * attaches the first matching font information record to each, and remembers which tag offset
 * defined each id. lineFor then decodes a record with readFont to give its name and glyph count
 * for the listing.
 */
#include "host/font_summary.h"

#include "base/byte_string.h"
#include "base/tag_reader.h"
#include "host/movie_info.h"
#include "movie/movie_stream.h"
#include "movie/tag_codes.h"
#include "text/font_character.h"

namespace vexa {

FontSummary::FontSummary(const MovieStream& stream) {
    // The font reader only reads through the owner; it never changes the stream.
    MovieStream* owner = const_cast<MovieStream*>(&stream);
    walkTags(stream, nullptr, [&](int32_t code, const TagReader& walk) {
        if (walk.limit != stream.totalLength) return;  // inside a sprite
        TagReader body = walk;
        if (code == tagFont || code == tagFont2) {
            uint16_t id = body.readU16();
            // A repeated id keeps the first definition and records no tag offset, so lineFor
            // returns empty for the later tag.
            if (fonts_.count(id)) return;
            CharacterDef& font = fonts_[id];
            font.owner = owner;
            font.id = id;
            font.kind = kindFont;
            font.tagCode = static_cast<uint8_t>(code);
            if (code == tagFont2) {
                font.font.fontFlags = body.readU8();
                body.readU8();  // language
            }
            // The body after the id (and, for tagFont2, the flags and language bytes) is kept for
            // readFont.
            font.data = restOf(body);
            idAtTag_[walk.tagStart] = id;
        } else if (code == tagFontInfo || code == tagFontInfo2) {
            auto found = fonts_.find(body.readU16());
            // An information record for a font not yet defined, or for one that already has
            // information, is ignored.
            if (found == fonts_.end() || found->second.font.infoSet) return;
            found->second.font.info = restOf(body);
            found->second.font.infoTagCode = static_cast<uint8_t>(code);
            found->second.font.infoSet = true;
        }
    });
}

std::string FontSummary::lineFor(int32_t tagStart) const {
    auto id = idAtTag_.find(tagStart);
    if (id == idAtTag_.end()) return {};
    FontView view;
    // at cannot fail, because every id in idAtTag_ was inserted into fonts_ in the same step.
    readFont(fonts_.at(id->second), view);
    ByteString line;
    line.format("font %d %s glyphs %d\n", id->second, view.name, view.glyphCount);
    return line.str();
}

}  // namespace vexa
