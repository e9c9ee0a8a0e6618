/*
 * Builds each lookup key as the style byte followed by the font name, so one name in two styles
 * gets two separate entries. `add` keeps the first id stored under a key, and `find` answers -1
 * when the key is absent.
 */
#include "movie/font_name_table.h"

#include <cstring>

namespace vexa {

std::string FontNameTable::keyOf(uint8_t style, std::string_view name) {
    std::string key(1, static_cast<char>(style));
    key.append(name);
    return key;
}

void FontNameTable::add(uint8_t style, std::string_view name, uint16_t fontId) {
    entries_.try_emplace(keyOf(style, name), fontId);
}

int32_t FontNameTable::find(uint8_t style, std::string_view name) const {
    auto found = entries_.find(keyOf(style, name));
    return found == entries_.end() ? -1 : found->second;
}

std::string_view fontNameOf(const uint8_t* bytes, int32_t length) {
    if (!bytes || length <= 0) return {};
    const void* zero = std::memchr(bytes, 0, static_cast<size_t>(length));
    // With no zero byte inside length, the whole field is the name: five bytes reading Arial with
    // no terminator give a five-byte view.
    size_t n = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - bytes) : static_cast<size_t>(length);
    return std::string_view(reinterpret_cast<const char*>(bytes), n);
}

}  // namespace vexa
