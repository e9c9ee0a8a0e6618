// ID3 tags of MP3 data: version 1 at the end, version 2 (3 and 4) at the start, turned
// into named texts for the Sound object's id3 properties.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vexa {

// One property: key is the property name ("songname", "artist", ... or a frame's own
// 4-letter id); a key of "COMM" marks one comment text, which the Sound object numbers.
struct Id3Field {
    std::string key;
    std::string text;  // UTF-8
};

// The fields of both tag versions in the data: version 1 first, so that the fields of
// version 2 come later and win. Malformed or incomplete tags give nothing.
std::vector<Id3Field> readId3(const uint8_t* data, int32_t length);

}  // namespace vexa
