// The names of the tag codes the player knows, for listings.
#pragma once

#include <cstdint>

namespace vexa {

// The tag's name (tagShape, tagPlace2, ...), or "unknown" for a code the player skips.
const char* tagName(int32_t code);

}  // namespace vexa
