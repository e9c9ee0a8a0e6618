/*
 * Produces the built-in library in three steps that the tool calls in this order: libraryMovie
 * wraps an action block in a one-frame movie, zlibCompress packs that movie into one zlib stream,
 * and librarySource writes the compressed bytes out as a C++ byte array. Each function depends
 * only on its argument.
 */
#include "tools/library_movie.h"

#include <zlib.h>

#include <cstdio>

namespace vexa::tools {
namespace {

constexpr int kTagEnd = 0;
constexpr int kTagShowFrame = 1;
constexpr int kTagBackgroundColor = 9;
constexpr int kTagDoAction = 12;

// Writes little-endian, low byte first; only the low 16 bits of the value are kept.
void appendU16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void appendU32(std::vector<uint8_t>& out, uint32_t value) {
    appendU16(out, value & 0xFFFF);
    appendU16(out, value >> 16);
}

// A tag in the short form when its body is short enough, else the long form.
void appendTag(std::vector<uint8_t>& out, int code, const std::vector<uint8_t>& body) {
    // The header holds the code in the upper ten bits and the length in the lower six, with 63
    // marking the long form. For example, a 3-byte background color body gives 9<<6|3 = 579; a
    // 100-byte block gives 12<<6|63 = 831 followed by 100 as a 32-bit value.
    if (body.size() < 63) {
        appendU16(out, static_cast<uint32_t>(code << 6) | static_cast<uint32_t>(body.size()));
    } else {
        appendU16(out, static_cast<uint32_t>(code << 6) | 63);
        appendU32(out, static_cast<uint32_t>(body.size()));
    }
    out.insert(out.end(), body.begin(), body.end());
}

}  // namespace

std::vector<uint8_t> libraryMovie(const std::vector<uint8_t>& block) {
    // Bytes 4 to 7 are a placeholder for the file length, which is filled in once the movie is
    // complete.
    std::vector<uint8_t> movie = {'K', 'V', 'X', 7, 0, 0, 0, 0};
    movie.push_back(0);       // an empty frame RECT: five zero bits of field width
    appendU16(movie, 12 << 8);  // 12 frames per second
    appendU16(movie, 1);      // one frame
    appendTag(movie, kTagBackgroundColor, {0, 0, 0});
    appendTag(movie, kTagDoAction, block);
    appendTag(movie, kTagShowFrame, {});
    appendTag(movie, kTagEnd, {});
    // The length counts the whole movie, including the 8-byte header, and is stored little-endian.
    uint32_t length = static_cast<uint32_t>(movie.size());
    for (int i = 0; i < 4; ++i) movie[4 + i] = static_cast<uint8_t>(length >> (8 * i));
    return movie;
}

std::vector<uint8_t> zlibCompress(const std::vector<uint8_t>& bytes) {
    // compressBound gives the worst-case size, so a single call always has room; compress2
    // replaces size with the real length, and the resize trims to it.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION) != Z_OK) {
        return {};
    }
    out.resize(size);
    return out;
}

std::string librarySource(const std::vector<uint8_t>& compressed) {
    std::string text =
        "// Made by vexa_asm --library from src/script/library/: the built-in library movie,\n"
        "// zlib-compressed. Not to be edited.\n"
        "#include \"script/library/library_movie.h\"\n\n"
        "namespace vexa {\nnamespace {\n\nconst uint8_t kCompressedLibrary[] = {";
    // Eight bytes hold "0xff," (five characters) plus the terminating null.
    char hex[8];
    for (size_t i = 0; i < compressed.size(); ++i) {
        // Puts sixteen bytes on each indented line; the comma after the last byte is allowed in an
        // array initializer.
        text += i % 16 == 0 ? "\n    " : " ";
        std::snprintf(hex, sizeof hex, "0x%02x,", compressed[i]);
        text += hex;
    }
    text +=
        "\n};\n\n}  // namespace\n\n"
        "std::span<const uint8_t> compressedLibraryMovie() { return {kCompressedLibrary, sizeof kCompressedLibrary}; }\n\n"
        "}  // namespace vexa\n";
    return text;
}

}  // namespace vexa::tools
