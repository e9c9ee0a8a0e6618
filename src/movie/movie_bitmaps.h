// Bitmap fills of placed shapes find their bitmaps here: the character id is looked up in
// the shape's movie, the bitmap character's cache record is made on first use and hung
// off its dictionary entry, and its pixels are decoded. The instance being built holds
// the entry until its cache goes.
#pragma once

#include <vector>

#include "movie/character_dictionary.h"
#include "render/shape_parser.h"

namespace vexa {

class MovieStream;
struct MovieBitmaps;

// Frees a movie's bitmap state (the shared JPEG decoder); the pointer becomes null.
void destroyMovieBitmaps(MovieBitmaps*& bitmaps);

// What a lookup needs: the movie whose dictionary the ids belong to, and where the
// entries it hands out are recorded as held.
struct BitmapLookupContext {
    MovieStream* movie = nullptr;
    std::vector<CharacterRef>* held = nullptr;
};

BitmapLookup bitmapLookupFor(BitmapLookupContext& context);

}  // namespace vexa
