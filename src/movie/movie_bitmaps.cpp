#include "movie/movie_bitmaps.h"

#include <algorithm>

#include "base/pool_objects.h"
#include "movie/character_dictionary.h"
#include "movie/movie_stream.h"
#include "render/bitmaps/bitmap.h"

namespace vexa {

namespace {

MovieBitmaps* movieBitmapsOf(MovieStream& movie) {
    if (!movie.bitmaps) {
        movie.bitmaps = engineNew<MovieBitmaps>();
        if (!movie.bitmaps) return nullptr;
    }
    MovieBitmaps* bitmaps = movie.bitmaps;
    // The first tagJpegTables of the movie makes the decoder its JPEG bitmaps share.
    if (!bitmaps->jpegTablesSeen && movie.jpegTables.present()) {
        const uint8_t* buffer = movie.buffer();
        const MovieBytes& tables = movie.jpegTables;
        if (buffer && int64_t{tables.pos} + tables.length <= movie.capacity()) {
            defineJpegTables(*bitmaps, buffer + tables.pos, tables.length);
        }
    }
    return bitmaps;
}

// The cache record of a bitmap entry, made from its defining tag on first use.
BitmapCharacter* bitmapCharacterOf(CharacterDef& entry) {
    if (entry.bitmapCache) return static_cast<BitmapCharacter*>(entry.bitmapCache);
    MovieStream* owner = entry.owner;
    MovieBitmaps* bitmaps = owner ? movieBitmapsOf(*owner) : nullptr;
    if (!bitmaps) return nullptr;
    // data starts at the tag header in its long form: the body (the id first) is 6 bytes in.
    TagReader tag = owner->readerAt(entry.data.pos + 6);
    tag.limit = static_cast<int32_t>(std::min<int64_t>(int64_t{entry.data.pos} + entry.data.length, owner->capacity()));
    tag.tagEnd = tag.limit;
    BitmapCharacter* character = defineBitmap(*bitmaps, tag);
    if (character) character->tagCode = entry.tagCode;
    entry.bitmapCache = character;
    return character;
}

Bitmap* findBitmap(void* context, uint16_t id) {
    auto& lookup = *static_cast<BitmapLookupContext*>(context);
    if (!lookup.movie) return nullptr;
    CharacterDef* entry = findCharacter(*lookup.movie, id);
    if (!entry || entry->kind != kindBitmap || !entry->owner) return nullptr;
    BitmapCharacter* character = bitmapCharacterOf(*entry);
    if (!character) return nullptr;
    const MovieStream& owner = *entry->owner;
    BitmapTagLocation where{owner.buffer(), std::min(owner.received, owner.capacity()), entry->data.pos, owner.version};
    // A bitmap that cannot be decoded keeps no pixels and draws nothing.
    ensureDecoded(*character, where);
    if (lookup.held) lookup.held->push_back(CharacterRef::retain(entry));
    return &character->bitmap;
}

}  // namespace

void destroyMovieBitmaps(MovieBitmaps*& bitmaps) {
    if (!bitmaps) return;
    engineDelete(bitmaps);
    bitmaps = nullptr;
}

BitmapLookup bitmapLookupFor(BitmapLookupContext& context) { return BitmapLookup{findBitmap, &context}; }

}  // namespace vexa
