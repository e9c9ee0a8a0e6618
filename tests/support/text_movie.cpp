/*
 * Assembles a one-frame version 6 movie: stage size and white background, the font tag, then the
 * text tag, then a tagPlace2 putting the text's id at depth 1, then the frame end.
 */
#include "support/text_movie.h"

#include "support/movie_builder.h"
#include "support/timeline_tags.h"

namespace vexa::test {

std::vector<uint8_t> staticTextMovie(const Font2& font, const StaticText& text, int32_t width, int32_t height) {
    MovieBuilder movie(6);
    movie.frameSize(width, height).backgroundColor(255, 255, 255);
    movie.tag(kTagFont2Code, font2Body(font));
    movie.tag(kTagTextCode, textBody(text));
    place2(movie, {.depth = 1, .id = text.id});
    movie.showFrame();
    return movie.build();
}

}  // namespace vexa::test
