// Device font names: the generic names, comma-separated lists and the fallbacks by
// language code resolve a font name to a family; each family the movie may ask for has
// an installed metric-compatible stand-in that fontconfig finds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vexa {

// The family a device font name stands for. name holds the bytes of the movie (UTF-8 for
// version 6 and later, the system code page before); the result is UTF-8.
// languageCode is the font's; doubleByte its Shift-JIS flag (movies before version 6).
std::string deviceFamilyFor(std::string_view name, int32_t version, uint8_t languageCode, bool doubleByte);

// The installed family that draws a family: the family itself, else its metric-compatible
// stand-in (Liberation for the Windows core families, the CJK family for the Japanese,
// Korean and Chinese ones).
std::string_view installedStandIn(std::string_view family);

// True when the family or its stand-in is installed (answers kept by name).
bool deviceFamilyInstalled(std::string_view family);

}  // namespace vexa
