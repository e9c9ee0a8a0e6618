// A movie of one font and one static text, for tests and benchmarks of text drawing.
#pragma once

#include <cstdint>
#include <vector>

#include "support/font_writer.h"

namespace vexa::test {

// A version 6 movie of one frame: the font (tagFont2) and the text (tagText) placed at
// depth 1 on a white stage of the given size in pixels.
std::vector<uint8_t> staticTextMovie(const Font2& font, const StaticText& text, int32_t width, int32_t height);

}  // namespace vexa::test
