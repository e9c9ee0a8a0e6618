// Writes tagEditText bodies: the optional parts are written when their flag is set, and
// the flags for the parts given are set from the fields.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/geometry_types.h"
#include "support/timeline_tags.h"

namespace vexa::test {


struct EditTextDef {
    uint16_t id = 20;
    Rect bounds{0, 2000, 0, 400};
    uint16_t flags = 0;                       // besides the has-part bits set below
    std::optional<uint16_t> fontId;           // with height
    uint16_t height = 200;
    std::optional<PackedRGBA> color;
    std::optional<uint16_t> maxLength;
    bool layout = false;
    uint8_t align = 0;
    uint16_t leftMargin = 0, rightMargin = 0, indent = 0;
    int16_t leading = 0;
    std::string variable;
    std::optional<std::string> text;
};
std::vector<uint8_t> editTextBody(const EditTextDef& field);

}  // namespace vexa::test
