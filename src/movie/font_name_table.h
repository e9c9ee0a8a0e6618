// The fonts of one movie by name and style: the key is one style byte followed by the
// font name, the value the font character's id. The first font registered under a key
// keeps it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vexa {

// Style byte bits above the base 0x20.
constexpr uint8_t kFontStyleBase = 0x20;
constexpr uint8_t kFontStyleBold = 0x01;
constexpr uint8_t kFontStyleItalic = 0x02;
constexpr uint8_t kFontStyleDoubleByte = 0x40;

class FontNameTable {
public:
    void add(uint8_t style, std::string_view name, uint16_t fontId);
    // The font id under the key, or -1.
    int32_t find(uint8_t style, std::string_view name) const;
    void clear() { entries_.clear(); }
    size_t size() const { return entries_.size(); }

private:
    static std::string keyOf(uint8_t style, std::string_view name);
    std::unordered_map<std::string, uint16_t> entries_;
};

// A name field as the font tags store it: the bytes up to the first zero byte.
std::string_view fontNameOf(const uint8_t* bytes, int32_t length);

}  // namespace vexa
