// The text of `vexa info`: the header lines, then one line per tag and per font.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vexa {

class ByteString;
class MovieStream;
struct TagReader;

// Called with each tag's code and the reader at its body (tagStart, tagEnd set).
using TagVisitor = std::function<void(int32_t code, const TagReader& walk)>;

// Walks every tag that has arrived, opening sprite bodies. With a listing, appends one
// line per tag (OFFSET CODE NAME LENGTH; indented two spaces per sprite level) and a
// line for a corrupt tag header.
void walkTags(const MovieStream& stream, ByteString* listing, const TagVisitor& visit);

// Why the stream cannot be read as a movie (missing header, wrong signature, total
// length below 8, no memory); empty when it can be listed.
std::string movieReadProblem(const MovieStream& stream);

// An 8.8 frame rate as a decimal number rounded to two places, without trailing zeros.
std::string formatFrameRate(uint16_t eightEight);

// The header lines, the tag list (OFFSET CODE NAME LENGTH; tags of a sprite indented
// by two spaces; after each font definition a line "font ID NAME glyphs N"), and for a movie that has not fully arrived a last line
// "incomplete: N of M bytes". A corrupt tag header ends the list with a line saying so.
std::string describeMovie(const MovieStream& stream);

}  // namespace vexa
